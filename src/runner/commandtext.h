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

// True when the kernel takes the interpreter's argument that commandLine
// becomes: its UTF-8 bytes with references expanded, the redirection pieces
// and the terminating NUL within platform::kArgumentLimit.
bool FitsOneArgument(const QString &commandLine);

// The most bytes commandLine, as the interpreter gets it, may have so that it
// fits: the kernel's limit less the redirection pieces and the NUL.
qsizetype LongestLineBytes(const QString &commandLine);

// path as one shell word: unchanged when it holds only safe characters,
// otherwise in single quotes.
QString ShellWord(const QString &path);

} // namespace runner
