#include "console/commandrun.h"

#include "console/commandconsole.h"
#include "console/consolescreen.h"

namespace console {

CommandRun::CommandRun(ConsoleScreen &screen) : m_screen(screen) {}

CommandRun::~CommandRun() = default;

void CommandRun::start(const QString &line)
{
    m_command.reset();
    m_command = Module1::RunCapturedCommand(line, m_screen.commandOutput(), m_options);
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
    EndOfCommand(m_screen);
    Q_EMIT finished();
}

} // namespace console
