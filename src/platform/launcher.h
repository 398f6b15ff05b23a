#pragma once

#include <QString>

#include <sys/types.h>

// The launcher: starts the command interpreter hidden and waits for it.
namespace platform {

// Replaces each %NAME% whose NAME is set in the environment by its value
// (names are case-sensitive). An undefined reference, a lone % and %% stay as
// they are; expanded text is not expanded again.
QString ExpandEnvironmentReferences(const QString &text);

// How a caller waits for a started interpreter. The default blocks the thread;
// a window supplies one that keeps painting and can end the command early.
class ProcessWait
{
public:
    virtual ~ProcessWait() = default;
    // Returns true once the process has ended (it is not reaped here), or false
    // when the caller wants it ended now. pidfd is -1 where the kernel has no
    // process descriptors.
    virtual bool waitForExit(pid_t pid, int pidfd) = 0;
};

// True once the process has ended within milliseconds (it is not reaped).
bool WaitForExitWithin(pid_t pid, int pidfd, int milliseconds);

struct RunOutcome
{
    int exitCode = 0;    // not used by the program, kept for tests and tools
    bool ended = false;  // true when the caller ended the command early
};

// Runs commandText, after expanding its references, to its end. A text of the
// form "INTERPRETER /c REST" runs INTERPRETER with the two arguments "-c" and
// REST. The interpreter gets no terminal, /dev/null as standard input, a
// session of its own, and outputFd as its standard output and standard error,
// so whatever it prints itself (a syntax error, say) is captured too.
// Ending the command early ends its whole session: SIGTERM, then SIGKILL after
// a short grace. Throws Error when the interpreter cannot be started.
RunOutcome Run(const QString &commandText, int outputFd, ProcessWait *wait = nullptr);

} // namespace platform
