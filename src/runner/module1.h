#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
class ProcessWait;
}

namespace Module1 {

// Runs commandLine through the command interpreter with standard output and
// standard error captured in a fresh temporary file, waits for it to end, and
// returns what it printed as valid UTF-8 (empty when it printed nothing). The
// file is deleted before the call returns, on every path.
// With a wait, the caller decides how to wait and may end the command early;
// the result is then what had been captured until then.
// Throws platform::Error when the temporary folder cannot be used, the
// interpreter cannot be started, or the file cannot be read or deleted.
QByteArray RunCapturedCommand(const QString &commandLine, platform::ProcessWait *wait = nullptr);

} // namespace Module1
