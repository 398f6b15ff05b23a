/*
 * Runs one captured command at a time: start() launches it and connects its finished signal to
 * ended(), which gives up the command, enters any directory its interpreter reported and then
 * emits finished().
 */
#include "console/commandrun.h"

#include "console/commandconsole.h"
#include "console/consolescreen.h"
#include "console/directoryline.h"

namespace console {

CommandRun::CommandRun(ConsoleScreen &screen) : m_screen(screen) {}

CommandRun::~CommandRun() = default;

void CommandRun::start(const QString &line, Directory directory)
{
    Q_ASSERT(!isRunning());
    // A start that threw leaves its channel behind, since otherwise only ended() clears it; a
    // later KeepDirectory run would then act on that channel.
    m_directoryReport.reset();
    Module1::CaptureOptions options = m_options;
    if (directory == FollowDirectory)
        options.directoryReport = m_directoryReport.emplace().descriptor();
    m_command = Module1::RunCapturedCommand(line, m_screen.commandOutput(), options);
    connect(m_command.get(), &runner::RunningCommand::finished, this, &CommandRun::ended);
    Q_EMIT started();
}

void CommandRun::stop()
{
    if (m_command)
        m_command->stop();
}

void CommandRun::ended()
{
    // The object goes once its signal has returned.
    m_command.release()->deleteLater();
    if (m_directoryReport) {
        EnterReportedDirectory(m_directoryReport->read());
        m_directoryReport.reset();
    }
    EndOfCommand(m_screen);
    Q_EMIT finished();
}

} // namespace console
