#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace screen {
struct OutputEnd;
}

namespace notify {

// A command that ran longer than this is told when it ends unattended.
inline constexpr qint64 kLongCommandMilliseconds = 10'000;

// A monotonic clock in milliseconds.
using Clock = std::function<qint64()>;
qint64 SteadyMilliseconds();

// The command now running: its line and when it started, by a clock that
// tests may set.
class LongCommand
{
public:
    explicit LongCommand(Clock clock = SteadyMilliseconds) : m_clock(std::move(clock)) {}
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void started(const QString &line);
    // The message for the command's end (CommandEndMessage) when it ran
    // longer than kLongCommandMilliseconds; nothing for a shorter one, and
    // nothing without a start since the last end.
    std::optional<QString> ended(const screen::OutputEnd &end);

private:
    Clock m_clock;
    QString m_line;
    std::optional<qint64> m_start;
};

} // namespace notify
