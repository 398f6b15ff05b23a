/*
 * Drives and watches windows of other programs over one X connection. Events come in through
 * nextEvent and go to handle, which queues newly mapped top-level windows and records the time and
 * window of the last damage report; the waiting methods loop over these two and grab the pixels
 * when the window they follow was damaged. settle makes the reference that waitUntilShown and
 * waitThrough later compare such grabs with. X errors end up in one shared flag, so it is cleared
 * before the requests it is to judge.
 */
#include "xsession.h"

#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace bench {

namespace {

constexpr double kQuietMs = 300;   // no drawing for this long: settled
constexpr int kShots = 4;          // shots of a settled window
constexpr double kShotGapMs = 200; // 4 shots over 600 ms see a caret both on and off
// Bounds the wait for quiet, so a window that never stops drawing is still taken after 5 s.
constexpr double kSettleLimitMs = 5000;

bool g_failed = false;

// Xlib's default handler ends the program on an error. A watched window can vanish between an
// event and the next request, so the error is just noted here and the caller gives up on that
// window.
int noteError(Display *, XErrorEvent *)
{
    g_failed = true;
    return 0;
}

// For a look at a state that never came: BENCH_OUTSIDE_DUMP=FOLDER.
void writePortablePixmap(const Image &image, const std::string &path)
{
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out)
        return;
    std::fprintf(out, "P6\n%d %d\n255\n", image.width, image.height);
    for (const uint32_t pixel : image.pixels) {
        // Takes red from bits 16 to 23, green from 8 to 15 and blue from the lowest 8: 0x00336699
        // gives the bytes 0x33, 0x66, 0x99.
        const unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8), (unsigned char)pixel};
        std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
}

} // namespace

long long monotonicNanoseconds()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Rows without a changing pixel are compared whole with memcmp, the others pixel by pixel past the
// masked ones. An empty image never matches, so a failed grab can't pass for a state, not even
// against an empty reference.
bool Reference::matches(const Image &shown) const
{
    if (shown.width != image.width || shown.height != image.height || shown.pixels.empty())
        return false;
    const size_t width = size_t(image.width);
    for (int y = 0; y < image.height; ++y) {
        const size_t row = size_t(y) * width;
        if (steadyRow[size_t(y)]) {
            if (std::memcmp(&shown.pixels[row], &image.pixels[row], width * 4) != 0)
                return false;
            continue;
        }
        for (size_t x = 0; x < width; ++x) {
            if (!changing[row + x] && shown.pixels[row + x] != image.pixels[row + x])
                return false;
        }
    }
    return true;
}

// One shared-memory image, remade when the window's size changes.
struct XSession::Grabber
{
    Display *display;
    XShmSegmentInfo segment{};
    XImage *image = nullptr;

    ~Grabber() { release(); }
    void release()
    {
        if (!image)
            return;
        // The server lets go of the segment first. XDestroyImage frees just the image structure of
        // a shared-memory image, so the memory itself has to be detached and removed separately.
        XShmDetach(display, &segment);
        XDestroyImage(image);
        ::shmdt(segment.shmaddr);
        ::shmctl(segment.shmid, IPC_RMID, nullptr);
        image = nullptr;
    }
    bool fit(int width, int height)
    {
        // Grabs of an unchanged size reuse the segment, which keeps its setup out of the repeated
        // grabs of a timed wait.
        if (image && image->width == width && image->height == height)
            return true;
        release();
        const int screen = DefaultScreen(display);
        image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                ZPixmap, nullptr, &segment, unsigned(width), unsigned(height));
        if (!image)
            return false;
        segment.shmid = ::shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        segment.shmaddr = image->data = static_cast<char *>(::shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        XShmAttach(display, &segment);
        // Makes the server process the attach before the first image is requested into the
        // segment.
        XSync(display, False);
        return true;
    }
};

// Stops at the first thing missing and leaves its message in m_error. m_grabber is then still null
// and grab dereferences it, so error() must be checked before the session is used.
XSession::XSession()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = "cannot open the X display";
        return;
    }
    XSetErrorHandler(noteError);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        m_error = "the X server has no XTEST";
    else if (!XDamageQueryExtension(m_display, &m_damageEvent, &m_damageError))
        m_error = "the X server has no DAMAGE";
    else if (!XShmQueryExtension(m_display))
        m_error = "the X server has no MIT-SHM";
    if (!m_error.empty())
        return;
    // Has the root window report the mapping and destruction of its children, the two events
    // handle takes for top-level windows.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    m_grabber = new Grabber{m_display};
    XSync(m_display, False);
}

XSession::~XSession()
{
    // Goes before the display is closed, as releasing the image still talks to the server.
    delete m_grabber;
    if (m_display)
        XCloseDisplay(m_display);
}

bool XSession::nextEvent(XEvent &event, long long deadline)
{
    for (;;) {
        // Events may already sit in Xlib's own queue, where poll on the socket wouldn't see them.
        // They are handed out even when the deadline has passed.
        if (XPending(m_display)) {
            XNextEvent(m_display, &event);
            return true;
        }
        const long long left = deadline - monotonicNanoseconds();
        if (left <= 0)
            return false;
        // Rounds up to whole milliseconds: with 0.4 ms left, 400000 / 1000000 + 1 gives 1, where a
        // timeout of 0 would spin until the deadline.
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&connection, 1, int(left / 1000000 + 1));
    }
}

void XSession::handle(const XEvent &event)
{
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(m_display)) {
        m_mapped.push_back({event.xmap.window, event.xmap.override_redirect != 0});
    } else if (event.type == DestroyNotify && event.xdestroywindow.event == DefaultRootWindow(m_display)) {
        // The server frees the window's damage objects; its id may come back
        // with the next program.
        std::erase_if(m_damages, [&](const auto &entry) { return entry.second == event.xdestroywindow.window; });
    } else if (event.type == m_damageEvent + XDamageNotify) {
        const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
        // The damage objects report only when they go from empty to non-empty, so without emptying
        // it here this one would stay silent from now on.
        XDamageSubtract(m_display, damage.damage, None, None);
        const auto found = m_damages.find(damage.damage);
        // The time is when the report is handled here, not a server timestamp. Callers must
        // therefore keep handling events promptly while they wait.
        m_lastDamage = monotonicNanoseconds();
        m_lastDamaged = found != m_damages.end() ? found->second : 0;
    }
}

Window XSession::nextMappedWindow(bool popups, double timeoutMs)
{
    const long long deadline = monotonicNanoseconds() + (long long)(timeoutMs * 1e6);
    for (;;) {
        for (auto it = m_mapped.begin(); it != m_mapped.end(); ++it) {
            if (it->second == popups) {
                const Window window = it->first;
                // Drops the older entries of the other kind too: from window A, popup B, window C,
                // a call for popups returns B and leaves just C.
                m_mapped.erase(m_mapped.begin(), it + 1);
                return window;
            }
        }
        XEvent event;
        if (!nextEvent(event, deadline))
            return 0;
        handle(event);
    }
}

void XSession::watchTree(Window window, Window top)
{
    g_failed = false;
    const Damage damage = XDamageCreate(m_display, window, XDamageReportNonEmpty);
    // Damage in any child is booked under the top-level window, so callers compare m_lastDamaged
    // with that one id.
    m_damages[damage] = top;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            watchTree(children[i], top);
        if (children)
            XFree(children);
    }
}

// Does nothing for a window already watched, so callers may repeat it; children created after the
// first call are not added. The entries go when handle sees the window destroyed.
void XSession::watch(Window window)
{
    for (const auto &[damage, top] : m_damages)
        if (top == window)
            return;
    watchTree(window, window);
    XSync(m_display, False);
}

void XSession::focus(Window window)
{
    // Faked keys go to the window with the focus, so this comes before type. The sync lets the
    // server act on it before the caller goes on.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

// Returns an empty Image on failure or while the window isn't viewable; matches and waitViewable
// rely on that.
Image XSession::grab(Window window)
{
    Image shot;
    g_failed = false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes) || g_failed || attributes.map_state != IsViewable)
        return shot;
    if (!m_grabber->fit(attributes.width, attributes.height))
        return shot;
    if (!XShmGetImage(m_display, window, m_grabber->image, 0, 0, AllPlanes) || g_failed)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
    const XImage *image = m_grabber->image;
    // Copies row by row because the server's rows may be padded beyond width * 4 bytes.
    for (int y = 0; y < shot.height; ++y)
        std::memcpy(&shot.pixels[size_t(y) * size_t(shot.width)], image->data + size_t(y) * size_t(image->bytes_per_line),
                    size_t(shot.width) * 4);
    return shot;
}

void XSession::pause(double milliseconds)
{
    const long long deadline = monotonicNanoseconds() + (long long)(milliseconds * 1e6);
    XEvent event;
    while (nextEvent(event, deadline))
        handle(event);
}

Reference XSession::settle(Window window)
{
    watch(window);
    const long long limit = monotonicNanoseconds() + (long long)(kSettleLimitMs * 1e6);
    // Starts the quiet period now; an old report would otherwise make the window count as settled
    // at once. A report at 120 ms moves the end of the quiet period from 300 to 420 ms.
    m_lastDamage = monotonicNanoseconds();
    XEvent event;
    while (monotonicNanoseconds() < limit) {
        const long long quietUntil = m_lastDamage + (long long)(kQuietMs * 1e6);
        if (!nextEvent(event, quietUntil))
            break;
        handle(event);
    }
    Reference reference;
    reference.image = grab(window);
    reference.changing.assign(reference.image.pixels.size(), 0);
    for (int shot = 1; shot < kShots; ++shot) {
        pause(kShotGapMs);
        const Image later = grab(window);
        // A shot of another size, or a failed one, can't be compared by index and is left out.
        if (later.width != reference.image.width || later.height != reference.image.height)
            continue;
        for (size_t i = 0; i < later.pixels.size(); ++i)
            reference.changing[i] |= later.pixels[i] != reference.image.pixels[i];
    }
    reference.steadyRow.assign(size_t(reference.image.height), 1);
    // An index divided by the width gives the row: at width 100, pixel 250 clears row 2. An empty
    // image has no entries, so its zero width never divides.
    for (size_t i = 0; i < reference.changing.size(); ++i)
        if (reference.changing[i])
            reference.steadyRow[i / size_t(reference.image.width)] = 0;
    return reference;
}

long long XSession::waitUntilShown(Window &window, const Reference &reference, double timeoutMs)
{
    const long long deadline = monotonicNanoseconds() + (long long)(timeoutMs * 1e6);
    // The state may already be on screen with no further damage to come; the time is then that of
    // this check.
    if (reference.matches(grab(window)))
        return monotonicNanoseconds();
    XEvent event;
    while (nextEvent(event, deadline)) {
        handle(event);
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(m_display) && event.xmap.override_redirect &&
            event.xmap.window != window) {
            // handle has just appended this popup, so the last entry is the one removed, and
            // nextMappedWindow won't return it later.
            m_mapped.pop_back();
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, event.xmap.window, &attributes) &&
                attributes.width == reference.image.width && attributes.height == reference.image.height) {
                window = event.xmap.window;
                watch(window);
            }
        }
        if (event.type != m_damageEvent + XDamageNotify || m_lastDamaged != window)
            continue;
        // Kept from before the grab, so the result leaves out the cost of reading and comparing
        // the pixels.
        const long long drawn = m_lastDamage;
        if (reference.matches(grab(window)))
            return drawn;
    }
    if (const char *folder = std::getenv("BENCH_OUTSIDE_DUMP")) {
        static int dumps = 0;
        const std::string stem = std::string(folder) + "/miss" + std::to_string(++dumps);
        writePortablePixmap(grab(window), stem + "-shown.ppm");
        writePortablePixmap(reference.image, stem + "-expected.ppm");
    }
    return -1;
}

std::vector<long long> XSession::waitThrough(Window window, const std::vector<Reference> &references,
                                             double timeoutMs)
{
    std::vector<long long> shown(references.size(), -1);
    const long long deadline = monotonicNanoseconds() + (long long)(timeoutMs * 1e6);
    size_t next = 0;
    XEvent event;
    while (next < references.size() && nextEvent(event, deadline)) {
        handle(event);
        if (event.type != m_damageEvent + XDamageNotify || m_lastDamaged != window)
            continue;
        const long long drawn = m_lastDamage;
        const Image image = grab(window);
        // Searches from the last state back to next. If three are awaited and the image matches
        // index 2 first, all three get this time and the wait ends.
        for (size_t later = references.size(); later-- > next;) {
            if (references[later].matches(image)) {
                for (; next <= later; ++next)
                    shown[next] = drawn;
                break;
            }
        }
    }
    return shown;
}

bool XSession::waitViewable(Window window, double timeoutMs)
{
    const long long deadline = monotonicNanoseconds() + (long long)(timeoutMs * 1e6);
    // Looks before checking the time, so a window already viewable succeeds even with a timeout of
    // 0.
    while (grab(window).pixels.empty()) {
        if (monotonicNanoseconds() > deadline)
            return false;
        pause(5);
    }
    return true;
}

bool XSession::geometry(Window window, int &x, int &y, int &width, int &height)
{
    g_failed = false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes) || g_failed)
        return false;
    // X gives the position relative to the parent, which is the screen position for a direct child
    // of the root. On failure the outputs stay untouched.
    x = attributes.x;
    y = attributes.y;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void XSession::key(unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (!code)
        return;
    // Shift is needed when the key's unshifted symbol differs from the wanted one: for 'A' the key
    // yields 'a', so Shift is held around it. A symbol on no key was dropped above.
    const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
}

void XSession::type(const std::string &text)
{
    for (const char c : text) {
        switch (c) {
        case '\r':
            key(XK_Return);
            break;
        case '\x1b':
            key(XK_Escape);
            break;
        case '\b':
            key(XK_BackSpace);
            break;
        case '\t':
            key(XK_Tab);
            break;
        default:
            // Printable ASCII characters have keysyms equal to their codes; the cast keeps a
            // negative char from widening into a huge value.
            key((unsigned char)c);
            break;
        }
    }
    // The faked keys wait in Xlib's output buffer until it is flushed.
    XFlush(m_display);
}

} // namespace bench
