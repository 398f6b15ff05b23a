#pragma once

#include "screen/commandoutput.h"

namespace platform {
struct RunOutcome;
}

namespace runner {

// How the command ended, from how its interpreter did. The interpreter is not
// seen by the user: a command of its that a signal ended makes it exit with
// 128 + the signal, and that is read as the signal.
screen::OutputEnd OutputEndOf(const platform::RunOutcome &outcome);

} // namespace runner
