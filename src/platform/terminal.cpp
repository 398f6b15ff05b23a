#include "platform/terminal.h"

#include "platform/interpreter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

// $1 is the interpreter, $2 the line. The key is read without echo and
// without waiting for Enter; where standard input is no terminal, the read
// ends at once.
const char *const kHoldScript = "\"$1\" -c \"$2\"\n"
                                "printf '\\n%s' \"$3\"\n"
                                "stty -icanon -echo 2>/dev/null\n"
                                "dd bs=1 count=1 >/dev/null 2>&1\n";

} // namespace

QString FindTerminal()
{
    const QString configured = qEnvironmentVariable("TERMINAL");
    for (const QString &name : {configured, QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")}) {
        if (name.isEmpty())
            continue;
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString TerminalHoldMessage()
{
    return QCoreApplication::translate("platform", "[何かキーを押すとウィンドウを閉じます]");
}

QStringList TerminalArguments(const QString &line)
{
    return {QStringLiteral("-e"),           QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QString::fromUtf8(kHoldScript), QStringLiteral("sh"),      CommandInterpreter(),
            line,                           TerminalHoldMessage()};
}

bool StartInTerminal(const QString &terminal, const QString &line, const QString &folder)
{
    return QProcess::startDetached(terminal, TerminalArguments(line), folder);
}

} // namespace platform
