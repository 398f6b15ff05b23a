#pragma once

#include <functional>

class QWidget;

namespace app {

// The whole run of the program, as main() calls it: the process set-up, the
// application object with the toolkit's Japanese texts, the main window
// (Form1, whose Load restores the state) shown, and the event loop. The
// process ends inside the main window's closing handler, which SIGTERM,
// SIGHUP and SIGINT reach too; a lost X connection saves the state, and ends
// a running command and removes its capture file, before Qt ends the process.
// Where no thread can be made, the program says so on standard error and
// returns EX_OSERR at once. created, when given, sees the main window after
// it is made and before it is shown; the start-up benchmark watches its first
// frame through it.
int Run(int argc, char *argv[], const std::function<void(QWidget &mainWindow)> &created = {});

} // namespace app
