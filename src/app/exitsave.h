#pragma once

namespace windows { class Form1; }

namespace app {

// While an object of this class lives, a process that ends through exit()
// saves the main window's state first, as the window had it last. Qt's X11
// platform ends the process so when its connection to the X server breaks
// (the server ended, the session went), before any window can be closed. A
// shutdown under way or done saves nothing more: the state is saved once.
class SaveStateAtExit
{
public:
    explicit SaveStateAtExit(windows::Form1 &form);
    ~SaveStateAtExit();
    SaveStateAtExit(const SaveStateAtExit &) = delete;
    SaveStateAtExit &operator=(const SaveStateAtExit &) = delete;
};

} // namespace app
