#include "console/commandconsole.h"

#include "console/consolescreen.h"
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
    if (line.left(3).toLower() == QLatin1String("cd "))
        return LineKind::Directory;
    if (line.mid(1, 1) == QLatin1String(":"))
        return LineKind::Drive;
    return LineKind::Command;
}

QString CommandFailureMessage(const QString &line)
{
    return QCoreApplication::translate("console", "'%1' コマンドは受け付けません").arg(line);
}

QString TooLongLineMessage(const QString &line)
{
    return QCoreApplication::translate("console", "'%1…' コマンドが長すぎるため受け付けません（%2 バイトまで）")
        .arg(line.left(kQuotedLength), QString::number(runner::LongestLineBytes(line)));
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
        if (!runner::FitsOneArgument(line)) {
            screen.setOutputText(TooLongLineMessage(line));
            screen.setCommandText(QString());
            return;
        }
        AddToHistory(screen);
        switch (ClassifyLine(line)) {
        case LineKind::Directory:
            platform::ChangeDirectory(line.mid(3));
            break;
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
