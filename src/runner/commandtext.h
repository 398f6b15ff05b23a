#pragma once

#include <QString>

namespace runner {

// The text handed to the launcher: "%ComSpec% /c ", the line unaltered, ">>",
// the temporary path, " 2<&1". A line that ends in a digit gets one blank
// before ">>" so the digit is not read as a descriptor number; the path is
// single-quoted when it holds a character that is special to the shell.
QString BuildCommandText(const QString &commandLine, const QString &temporaryPath);
// Where the redirections begin in that text: after "%ComSpec% /c " and the line.
qsizetype RedirectionStart(const QString &commandLine);

// path as one shell word: unchanged when it holds only safe characters,
// otherwise in single quotes.
QString ShellWord(const QString &path);

} // namespace runner
