#pragma once

#include <string>

#include <sys/types.h>

// A connection to an X server as a user's keyboard: finds the window a
// process shows and types into it through XTEST. Kept apart from Qt's
// headers, which Xlib's macros would break.
class XTyping
{
public:
    explicit XTyping(const std::string &display);
    ~XTyping();
    XTyping(const XTyping &) = delete;
    XTyping &operator=(const XTyping &) = delete;

    // False when the display or XTEST is missing.
    bool isValid() const;

    // The viewable top-level window of process pid (its _NET_WM_PID); 0 when
    // none is shown within timeoutMs.
    unsigned long windowOf(pid_t pid, int timeoutMs);

    // Gives window the keyboard focus and types text: lower-case letters,
    // digits, blanks, and '\r' for Return.
    void type(unsigned long window, const std::string &text);

private:
    struct _XDisplay *m_display = nullptr;
    bool m_valid = false;
};
