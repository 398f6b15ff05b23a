#pragma once

#include "platform/launcher.h"

#include <QString>

// The command handling behind the command box.
namespace console {

class ConsoleScreen;

enum class LineKind {
    Directory, // "cd " in any case, or "cd" alone: the program changes directory itself
    Drive,     // a colon as second character: the program changes drive itself
    Command,   // everything else goes to the interpreter
};

LineKind ClassifyLine(const QString &line);

// "'" + line + "' コマンドは受け付けません"
QString CommandFailureMessage(const QString &line);

// Why a cd line could not change the directory.
enum class DirectoryRefusal {
    Missing,      // no such folder
    NoPrevious,   // "cd -" before any change of directory
    NotAFolder,   // a file, or a path through one
    NoPermission, // the user may not enter it
};

// The line under the failure message of a refused cd that says why.
QString DirectoryRefusalReason(DirectoryRefusal why);

// How many UTF-16 code units the command box holds: one more than the
// kernel's limit for one argument has bytes, so that a line cut to fit the
// box is still too long to run, and is refused instead of run cut.
inline constexpr int kCommandBoxLength = int(platform::kArgumentLimit) + 1;

// The history keeps the newest ten distinct lines.
inline constexpr int kHistoryCapacity = 10;

// The message for a line too long to run (runner::FitsOneArgument): "'", its
// first kQuotedLength characters, "…' コマンドが長すぎるため受け付けません（N バイトまで）",
// N the bytes a line may have (runner::kLongestLineBytes).
inline constexpr int kQuotedLength = 40;
QString TooLongLineMessage(const QString &line);

// Records the text of the command box at the top of its list: an older equal
// entry is dropped, and the list never grows past ten.
void AddToHistory(ConsoleScreen &screen);
// The same for line, the box's text left as it is.
void AddToHistory(ConsoleScreen &screen, const QString &line);

// Acts on Enter (key code 13) only: records the line, then changes directory
// (ChangeDirectoryAsTyped) or drive, or starts it (ConsoleScreen::commandRun())
// and empties the box. A command's output shows as it comes, and its end is
// EndOfCommand's. Every failure ends in the failure message in the output
// pane, with a second line that says why for a refused cd, but for a command
// that started: its output stays. A line that does not fit the kernel's limit
// for one argument is recorded but not run: the pane shows TooLongLineMessage.
// A command that still runs is not the caller's to start over: a line
// entered meanwhile waits for its end (RunWaitingLine).
void ExecuteCommandLine(ConsoleScreen &screen, const qint16 &keyAscii);

// Handles a line entered while a command ran, as ExecuteCommandLine handles
// the box's, once that command has ended; the box keeps what is typed in it.
void RunWaitingLine(ConsoleScreen &screen, const QString &line);

// The end of a command, in one place: the directory label shows the current
// directory, and keeps its caption when that cannot be read.
void EndOfCommand(ConsoleScreen &screen);

} // namespace console
