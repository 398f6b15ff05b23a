#pragma once

namespace platform {
struct RunOutcome;
}

namespace runner {

// How a command ended, as the window tells it.
struct CommandEnd
{
    enum class Way {
        Exited,      // number is its exit status
        Signalled,   // number is the signal, one the window did not send
        Interrupted, // the window ended it early (Esc)
    };
    Way way = Way::Exited;
    int number = 0;

    bool operator==(const CommandEnd &) const = default;
};

// The interpreter is not seen by the user: a command of its that a signal
// ended makes it exit with 128 + the signal, and that is read as the signal.
CommandEnd CommandEndOf(const platform::RunOutcome &outcome);

} // namespace runner
