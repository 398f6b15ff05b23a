#pragma once

#include <functional>
#include <list>

namespace platform {

// Work that must be done when the process ends through exit() while the
// object lives. Qt's X11 platform ends the process so when its connection to
// the X server breaks, from inside whatever event loop is running, so nothing
// on the stack is unwound and no destructor runs: a running command and its
// capture file would be left behind. The newest work runs first; it runs on
// the thread that called exit().
class AtExit
{
public:
    explicit AtExit(std::function<void()> work);
    ~AtExit();
    AtExit(const AtExit &) = delete;
    AtExit &operator=(const AtExit &) = delete;

private:
    std::list<std::function<void()>>::iterator m_entry;
};

} // namespace platform
