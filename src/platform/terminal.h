#pragma once

#include <QString>
#include <QStringList>

// A terminal window for the programs that need one (Ctrl+Enter).
namespace platform {

// The terminal to run a line in: $TERMINAL when it is set and names a
// program (on the PATH or by its path), else x-terminal-emulator on the
// PATH, else xterm on the PATH. Empty when there is none.
QString FindTerminal();

// What the terminal is given: -e /bin/sh -c SCRIPT sh INTERPRETER LINE
// MESSAGE, INTERPRETER being CommandInterpreter(). The script runs the line
// as `INTERPRETER -c LINE` would, the line handed over as an argument and
// never spliced into the script, so no quote, comment or exit in it changes
// what runs around it; then it holds the window open until a key is
// pressed.
QStringList TerminalArguments(const QString &line);

// What the held window says under the line's output.
QString TerminalHoldMessage();

// Starts terminal, detached, in folder with TerminalArguments(line). False
// when it could not be started.
bool StartInTerminal(const QString &terminal, const QString &line, const QString &folder);

} // namespace platform
