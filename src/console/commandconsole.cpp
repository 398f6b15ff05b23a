/*
 * Handles one entered line, whether it comes from the command box or was kept waiting while
 * another ran. Both ways meet in executeLine, which records the line, refuses it if too long, then
 * changes directory or drive or starts a command. Nothing is kept here: history, output, caption
 * and box all belong to the ConsoleScreen passed in. A started command outlives the call, so its
 * caption update is left to EndOfCommand.
 */
#include "console/commandconsole.h"

#include "console/commandrun.h"
#include "console/consolescreen.h"
#include "console/directoryline.h"
#include "platform/drives.h"
#include "platform/error.h"
#include "runner/commandtext.h"

#include <QCoreApplication>

namespace console {

namespace {

constexpr qint16 kEnter = 13;

} // namespace

LineKind ClassifyLine(const QString &line)
{
    // The space matters: "cd.." does not match here and goes to the interpreter as a Command.
    if (line.left(3).toLower() == QLatin1String("cd ") || line.toLower() == QLatin1String("cd"))
        return LineKind::Directory;
    // An empty or one-character line gives an empty mid() and falls through to Command.
    if (line.mid(1, 1) == QLatin1String(":"))
        return LineKind::Drive;
    return LineKind::Command;
}

QString CommandFailureMessage(const QString &line)
{
    return QCoreApplication::translate("console", "'%1' コマンドは受け付けません").arg(line);
}

QString DirectoryRefusalReason(DirectoryRefusal why)
{
    switch (why) {
    case DirectoryRefusal::NotAFolder:
        return QCoreApplication::translate("console", "フォルダーではありません");
    case DirectoryRefusal::NoPermission:
        return QCoreApplication::translate("console", "フォルダーに入る権限がありません");
    case DirectoryRefusal::NoPrevious:
        return QCoreApplication::translate("console", "前のフォルダーはありません");
    case DirectoryRefusal::Missing:
        break;
    }
    return QCoreApplication::translate("console", "そのフォルダーはありません");
}

QString TooLongLineMessage(const QString &line)
{
    // Both values go in through one arg() call, so a "%2" typed in the line stays as text and is
    // not taken as the place for the byte count.
    return QCoreApplication::translate("console", "'%1…' コマンドが長すぎるため受け付けません（%2 バイトまで）")
        .arg(line.left(kQuotedLength), QString::number(runner::kLongestLineBytes));
}

void AddToHistory(ConsoleScreen &screen)
{
    AddToHistory(screen, screen.commandText());
}

void AddToHistory(ConsoleScreen &screen, const QString &line)
{
    // The new entry goes in first, so the search for an older equal one starts at 1. One removal
    // is enough as long as the list held no duplicates before.
    screen.insertHistoryItem(0, line);
    const int count = screen.historyCount();
    for (int i = 1; i < count; ++i) {
        if (screen.historyItem(i) == line) {
            screen.removeHistoryItem(i);
            break;
        }
    }
    // With ten distinct lines, an eleventh makes the count 11, and index 10, the oldest, goes.
    if (screen.historyCount() > kHistoryCapacity)
        screen.removeHistoryItem(kHistoryCapacity);
}

namespace {

// Records line, classifies it, then changes directory or drive, or starts
// it; the box is emptied when it is the line's source.
void executeLine(ConsoleScreen &screen, const QString &line, bool fromBox)
{
    const auto emptyBox = [&] {
        if (fromBox)
            screen.setCommandText(QString());
    };
    // A command that started is never reported as not accepted: its output stays.
    bool started = false;
    try {
        // Recording comes first, so a line refused below is in the history too.
        AddToHistory(screen, line);
        if (!runner::FitsOneArgument(line)) {
            screen.setOutputText(TooLongLineMessage(line));
            emptyBox();
            return;
        }
        switch (ClassifyLine(line)) {
        case LineKind::Directory: {
            const DirectoryLineEnd end = ChangeDirectoryAsTyped(screen, line);
            started = end.ran;
            if (end.refused) {
                screen.setOutputText(CommandFailureMessage(line) + QLatin1Char('\n') + DirectoryRefusalReason(*end.refused));
                emptyBox();
                return;
            }
            break;
        }
        case LineKind::Drive:
            platform::ChangeDrive(line);
            break;
        case LineKind::Command:
            // started is set only after start() returns: if that throws platform::Error, the
            // handler still reports the line as not accepted.
            screen.commandRun().start(line);
            started = true;
            break;
        }
        // A command's end comes later (EndOfCommand); the box takes what is
        // typed meanwhile.
        if (!started)
            screen.setDirectoryCaption(platform::CurrentDirectory());
        emptyBox();
    } catch (const platform::Error &) {
        if (!started)
            screen.setOutputText(CommandFailureMessage(line));
        emptyBox();
    }
}

} // namespace

void ExecuteCommandLine(ConsoleScreen &screen, const qint16 &keyAscii)
{
    if (keyAscii != kEnter)
        return;
    executeLine(screen, screen.commandText(), true);
}

void RunWaitingLine(ConsoleScreen &screen, const QString &line)
{
    executeLine(screen, line, false);
}

void EndOfCommand(ConsoleScreen &screen)
{
    try {
        screen.setDirectoryCaption(platform::CurrentDirectory());
    } catch (const platform::Error &) {
        // The directory is gone: the label keeps its caption.
    }
}

} // namespace console
