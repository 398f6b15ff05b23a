#pragma once

#include <QString>

namespace app {

// True when a thread can be made now. Under a used-up process limit
// (ulimit -u) none can: Qt's start-up would then wait for ever for a thread
// of its own (the accessibility bridge's D-Bus connection), and no command
// could be started either.
bool ThreadsCanBeMade();

// What the program says on standard error when it ends for that reason.
QString NoThreadMessage();

} // namespace app
