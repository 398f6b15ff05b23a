#pragma once

#include "platform/reportchannel.h"
#include "runner/module1.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace console {

class ConsoleScreen;

// The command that a line of the command box started, while it runs. It is
// driven by the window's event loop: the output goes to the screen's pane as
// it comes, and the end of the command is carried out here, in one place
// (see EndOfCommand).
class CommandRun : public QObject
{
    Q_OBJECT
public:
    explicit CommandRun(ConsoleScreen &screen);
    ~CommandRun() override;

    bool isRunning() const { return bool(m_command); }
    // How the program's directory goes with the command: it stays, or it
    // follows the one the interpreter ends in (a cd line run through it).
    enum Directory { KeepDirectory, FollowDirectory };
    // Starts line while no command runs (a line entered meanwhile waits for
    // its end); returns at once. Throws platform::Error when it cannot start.
    void start(const QString &line, Directory directory = KeepDirectory);
    // Ends the running command now, as Esc does; nothing when none runs.
    void stop();

    // For tests: a longer first part, so that a quick command ends within it
    // on a loaded machine too.
    void setQuietMilliseconds(int milliseconds) { m_options.quietMilliseconds = milliseconds; }

Q_SIGNALS:
    void started();
    // The command has ended and the screen shows its end.
    void finished();

private:
    void ended();

    ConsoleScreen &m_screen;
    Module1::CaptureOptions m_options;
    std::unique_ptr<runner::RunningCommand> m_command;
    // Where the interpreter of a FollowDirectory command reports its end.
    std::optional<platform::ReportChannel> m_directoryReport;
};

} // namespace console
