#include "runner/outputend.h"

#include "platform/launcher.h"

#include <csignal>

namespace runner {

namespace {

// The status with which a POSIX shell reports a command ended by a signal.
constexpr int kSignalledStatusBase = 128;

} // namespace

screen::OutputEnd OutputEndOf(const platform::RunOutcome &outcome)
{
    if (outcome.ended)
        return {.endedEarly = true};
    if (outcome.signal != 0)
        return {.signal = outcome.signal};
    const int signal = outcome.exitStatus - kSignalledStatusBase;
    if (signal >= 1 && signal <= SIGRTMAX)
        return {.signal = signal};
    return {.exitStatus = outcome.exitStatus};
}

} // namespace runner
