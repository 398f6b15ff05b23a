#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {
class ProcessWait;
}

namespace console {

// What the command console reads and writes on the main window: the text and
// the list of the command box, the output pane and the directory label.
class ConsoleScreen
{
public:
    virtual ~ConsoleScreen() = default;

    virtual QString commandText() const = 0;
    virtual void setCommandText(const QString &text) = 0;

    virtual int historyCount() const = 0;
    virtual QString historyItem(int index) const = 0;
    virtual void insertHistoryItem(int index, const QString &text) = 0;
    virtual void removeHistoryItem(int index) = 0;

    virtual void setOutputText(const QString &text) = 0;
    virtual void setOutputUtf8(const QByteArray &utf8) = 0;
    // The output of a command that runs on, shown as it prints it: the pane
    // empties, grows at its end by whole characters of valid UTF-8, and at
    // the end shows its text from the top, as setOutputUtf8 would.
    virtual void beginOutput() = 0;
    virtual void appendOutputUtf8(QByteArrayView utf8) = 0;
    virtual void endOutput() = 0;

    virtual void setDirectoryCaption(const QString &directory) = 0;

    // How a running command is waited for; nullptr blocks.
    virtual platform::ProcessWait *commandWait() { return nullptr; }
};

} // namespace console
