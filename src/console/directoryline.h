#pragma once

#include "console/commandconsole.h"

#include <QString>

#include <optional>

namespace console {

class ConsoleScreen;

// How a cd line went.
struct DirectoryLineEnd
{
    bool ran = false; // it started through the interpreter, its output in the pane
    std::optional<DirectoryRefusal> refused;
};

// Acts on a cd line (LineKind::Directory) as a shell user means it. The path
// after "cd " as it stands comes first: a folder there, or "~" (see
// platform::ChangeDirectory), is entered. Otherwise the interpreter reads the
// rest as the arguments of the cd: one word is the folder ("-" the previous
// directory, OLDPWD; an empty one leaves the directory), none the home
// folder. A line that holds more than one
// command, more than one word or what the interpreter could not read starts
// through the interpreter like any other line (ran), and at the command's
// end the program's directory follows the one the interpreter ended in.
// Throws platform::Error when the interpreter cannot be started or there is
// no home folder.
DirectoryLineEnd ChangeDirectoryAsTyped(ConsoleScreen &screen, const QString &line);

// Enters the directory a command's interpreter reported at its exit (its
// path and a line break). Without a report (the command was ended, or
// replaced by exec) or when the folder is gone, the directory stays.
void EnterReportedDirectory(QByteArray reported);

} // namespace console
