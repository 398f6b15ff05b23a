#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

long long monotonicNanoseconds();

// The pixels of a window as the X server holds them, 32 bits each.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// What a window shows once settled, taken in an untimed run: the image and
// the pixels that changed while it stood still (a blinking caret), which
// the comparison leaves out.
struct Reference
{
    Image image;
    std::vector<uint8_t> changing;  // one per pixel
    std::vector<uint8_t> steadyRow; // one per row: no changing pixel in it
    bool matches(const Image &shown) const;
};

// A connection to the X server as a user's input and eyes: XTEST types,
// XDamage tells when a window's pixels change, XShm reads them.
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Empty when the display or one of the extensions is missing.
    const std::string &error() const { return m_error; }

    // The next top-level window mapped since the last call (override-redirect
    // ones, popups, when popups is true); 0 after timeoutMs.
    Window nextMappedWindow(bool popups, double timeoutMs);
    // Damage reports for window and every window inside it.
    void watch(Window window);
    // Forgets the windows mapped so far.
    void forgetMapped() { m_mapped.clear(); }
    // Position and size of a top-level window on the screen.
    bool geometry(Window window, int &x, int &y, int &width, int &height);
    void focus(Window window);

    Image grab(Window window);
    // Waits until window has drawn nothing for a while, then takes it in a
    // few shots spread over more than a caret's blink.
    Reference settle(Window window);
    // The time of the damage report after which window showed reference;
    // -1 after timeoutMs. A popup of reference's size mapped meanwhile is
    // taken as the window.
    long long waitUntilShown(Window &window, const Reference &reference, double timeoutMs);
    // For a window that goes through the states of references in turn: the
    // time each was first shown (a later one shown stands for those it
    // passed), -1 for those never shown within timeoutMs.
    std::vector<long long> waitThrough(Window window, const std::vector<Reference> &references, double timeoutMs);
    // Waits until window is on the screen, at most timeoutMs.
    bool waitViewable(Window window, double timeoutMs);
    // Waits for timeoutMs, handling events meanwhile.
    void pause(double milliseconds);

    // Presses and releases the keys of text (ASCII; '\r' is Return, '\x1b' Esc, '\b' BackSpace, '\t' Tab).
    void type(const std::string &text);

private:
    bool nextEvent(XEvent &event, long long deadline);
    void handle(const XEvent &event);
    void key(unsigned long keysym);
    void watchTree(Window window, Window top);

    Display *m_display = nullptr;
    std::string m_error;
    int m_damageEvent = 0;
    int m_damageError = 0;
    std::map<unsigned long, Window> m_damages; // damage -> watched top-level
    std::vector<std::pair<Window, bool>> m_mapped; // mapped top-level windows, override-redirect
    long long m_lastDamage = 0;
    Window m_lastDamaged = 0;
    struct Grabber;
    Grabber *m_grabber = nullptr;
};

} // namespace bench
