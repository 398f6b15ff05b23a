#include "console/commandconsole.h"

#include "console/consolescreen.h"
#include "console/directoryline.h"
#include "platform/drives.h"
#include "platform/error.h"
#include "runner/commandtext.h"
#include "runner/module1.h"

#include <QCoreApplication>

namespace console {

namespace {

constexpr qint16 kEnter = 13;

} // namespace

LineKind ClassifyLine(const QString &line)
{
    if (line.left(3).toLower() == QLatin1String("cd ") || line.toLower() == QLatin1String("cd"))
        return LineKind::Directory;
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
    case DirectoryRefusal::Missing:
        break;
    }
    return QCoreApplication::translate("console", "そのフォルダーはありません");
}

QString TooLongLineMessage(const QString &line)
{
    return QCoreApplication::translate("console", "'%1…' コマンドが長すぎるため受け付けません（%2 バイトまで）")
        .arg(line.left(kQuotedLength), QString::number(runner::kLongestLineBytes));
}

void AddToHistory(ConsoleScreen &screen)
{
    const QString line = screen.commandText();
    screen.insertHistoryItem(0, line);
    const int count = screen.historyCount();
    for (int i = 1; i < count; ++i) {
        if (screen.historyItem(i) == line) {
            screen.removeHistoryItem(i);
            break;
        }
    }
    if (screen.historyCount() > kHistoryCapacity)
        screen.removeHistoryItem(kHistoryCapacity);
}

void ExecuteCommandLine(ConsoleScreen &screen, const qint16 &keyAscii)
{
    QString line;
    // A command that ran is never reported as not accepted: its output stays.
    bool ran = false;
    try {
        if (keyAscii != kEnter)
            return;
        line = screen.commandText();
        AddToHistory(screen);
        if (!runner::FitsOneArgument(line)) {
            screen.setOutputText(TooLongLineMessage(line));
            screen.setCommandText(QString());
            return;
        }
        switch (ClassifyLine(line)) {
        case LineKind::Directory: {
            const DirectoryLineEnd end = ChangeDirectoryAsTyped(screen, line);
            ran = end.ran;
            if (end.refused) {
                screen.setOutputText(CommandFailureMessage(line) + QLatin1Char('\n') + DirectoryRefusalReason(*end.refused));
                screen.setCommandText(QString());
                return;
            }
            break;
        }
        case LineKind::Drive:
            platform::ChangeDrive(line);
            break;
        case LineKind::Command:
            Module1::RunCapturedCommand(line, screen.commandOutput(), {.wait = screen.commandWait()});
            ran = true;
            break;
        }
        screen.setDirectoryCaption(platform::CurrentDirectory());
        screen.setCommandText(QString());
    } catch (const platform::Error &) {
        if (!ran)
            screen.setOutputText(CommandFailureMessage(line));
        screen.setCommandText(QString());
    }
}

} // namespace console
