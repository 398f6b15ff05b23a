/*
 * Times one command at a time; a new start replaces one that has not ended.
 */
#include "notify/longcommand.h"

#include "notify/commandendmessage.h"

#include <chrono>

namespace notify {

qint64 SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void LongCommand::started(const QString &line)
{
    m_line = line;
    m_start = m_clock();
}

std::optional<QString> LongCommand::ended(const screen::OutputEnd &end)
{
    if (!m_start)
        return std::nullopt;
    const qint64 took = m_clock() - *m_start;
    // Cleared before the length is checked, so that a short command's start cannot serve a later
    // end.
    m_start.reset();
    if (took <= kLongCommandMilliseconds)
        return std::nullopt;
    return CommandEndMessage(m_line, end, took);
}

} // namespace notify
