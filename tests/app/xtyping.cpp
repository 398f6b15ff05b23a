/*
 * Reaches into another process's window through an X connection of its own. windowOf polls the
 * root window's children until one belongs to the wanted process, and type then takes that window,
 * gives it the focus and sends key events through XTEST. Both use the connection opened by the
 * constructor without checking it, so isValid must be asked first.
 */
#include "xtyping.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace {

// A top-level window that a process has destroyed meanwhile is no error.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

pid_t pidOf(Display *display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    pid_t pid = 0;
    // Xlib hands back format 32 data as an array of long, eight bytes each on 64-bit systems,
    // hence the cast below. A window without the property gives count 0 and so pid 0.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = pid_t(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace

XTyping::XTyping(const std::string &display) : m_display(XOpenDisplay(display.c_str()))
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    m_valid = m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
    // The handler holds for the whole process. Xlib's default one would exit when a window
    // vanishes between XQueryTree and the calls on it.
    XSetErrorHandler(ignoreErrors);
}

XTyping::~XTyping()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool XTyping::isValid() const
{
    return m_valid;
}

unsigned long XTyping::windowOf(pid_t pid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            // Only direct children of the root are looked at, so a window reparented into a window
            // manager's frame is not found.
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable
                    && !attributes.override_redirect && pidOf(m_display, children[i]) == pid)
                    found = children[i];
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void XTyping::type(unsigned long window, const std::string &text)
{
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
    for (const char c : text) {
        // Latin-1 characters have keysyms equal to their codes, so 'a' is 0x61; Return is outside
        // that range and needs its name.
        const KeySym symbol = c == '\r' ? XK_Return : c == ' ' ? XK_space : KeySym(c);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (!code)
            continue;
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    }
    XSync(m_display, False);
}
