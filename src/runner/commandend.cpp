#include "runner/commandend.h"

#include "platform/launcher.h"

#include <csignal>

namespace runner {

namespace {

// The status with which a POSIX shell reports a command ended by a signal.
constexpr int kSignalledStatusBase = 128;

} // namespace

CommandEnd CommandEndOf(const platform::RunOutcome &outcome)
{
    if (outcome.ended)
        return {CommandEnd::Way::Interrupted, 0};
    if (outcome.signal != 0)
        return {CommandEnd::Way::Signalled, outcome.signal};
    const int signal = outcome.exitStatus - kSignalledStatusBase;
    if (signal >= 1 && signal <= SIGRTMAX)
        return {CommandEnd::Way::Signalled, signal};
    return {CommandEnd::Way::Exited, outcome.exitStatus};
}

} // namespace runner
