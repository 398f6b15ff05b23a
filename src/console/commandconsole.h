#pragma once

#include <QString>

// The command handling behind the command box.
namespace console {

class ConsoleScreen;

enum class LineKind {
    Directory, // "cd " in any case: the program changes directory itself
    Drive,     // a colon as second character: the program changes drive itself
    Command,   // everything else goes to the interpreter
};

LineKind ClassifyLine(const QString &line);

// "'" + line + "' コマンドは受け付けません"
QString CommandFailureMessage(const QString &line);

// The longest line the command box takes and runs, in UTF-16 code units: the
// interpreter's limit for one argument (MAX_ARG_STRLEN, 128 KiB).
inline constexpr int kCommandLineLimit = 128 * 1024;

// The history keeps the newest ten distinct lines.
inline constexpr int kHistoryCapacity = 10;

// The message for a line longer than kCommandLineLimit: "'", its first
// kQuotedLength characters, "…' コマンドが長すぎるため受け付けません（131072 文字まで）".
inline constexpr int kQuotedLength = 40;
QString TooLongLineMessage(const QString &line);

// Records the text of the command box at the top of its list: an older equal
// entry is dropped, and the list never grows past ten.
void AddToHistory(ConsoleScreen &screen);

// Acts on Enter (key code 13) only: records the line, then changes directory
// or drive, or runs it and shows its output. Every failure ends in the one-line
// failure message in the output pane, but for a command that ran: its output
// stays, and a directory label that cannot be updated keeps its caption. A
// line longer than kCommandLineLimit is neither recorded nor run: the pane
// shows TooLongLineMessage.
void ExecuteCommandLine(ConsoleScreen &screen, const qint16 &keyAscii);

} // namespace console
