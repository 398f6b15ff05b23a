#pragma once

#include "platform/launcher.h"

#include <QString>

namespace runner {

// The text handed to the launcher: "%ComSpec% /c " and the line as it was
// typed. Nothing is added to it: the capture file is the interpreter's
// standard output and standard error already.
QString BuildCommandText(const QString &commandLine);

// The text for a line whose end directory the program follows: a script of
// the program's own that runs the line, handed to it unedited as its first
// parameter, through eval with no parameters left, and writes the directory
// the interpreter ends in to platform::ReportPath() when it exits.
QString BuildFollowingCommandText();

// The most bytes a line, as the interpreter gets it, may have: the kernel's
// limit for one argument less the terminating NUL.
inline constexpr qsizetype kLongestLineBytes = platform::kArgumentLimit - 1;

// True when the kernel takes the interpreter's argument that commandLine
// becomes: its UTF-8 bytes with references expanded and the terminating NUL
// within platform::kArgumentLimit.
bool FitsOneArgument(const QString &commandLine);

} // namespace runner
