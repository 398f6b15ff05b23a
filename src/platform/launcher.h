#pragma once

#include <QString>

#include <sys/types.h>

// The launcher: starts the command interpreter hidden and waits for it.
namespace platform {

// Replaces each %NAME% whose NAME is set in the environment by its value
// (names are case-sensitive). An undefined reference, a lone % and %% stay as
// they are; expanded text is not expanded again.
QString ExpandEnvironmentReferences(const QString &text);

// The path under which the interpreter reaches its output file: a descriptor
// of its own that the launcher hands it, so the path names the open file and
// no one can swap it, whatever the temporary folder's modes.
QString InterpreterOutputPath();

// How long a command that is ended early has to go after SIGTERM, before
// SIGKILL ends what is left of it.
inline constexpr int kKillGraceMilliseconds = 300;

// True once the process has ended within milliseconds (it is not reaped).
bool WaitForExitWithin(pid_t pid, int pidfd, int milliseconds);

// How the interpreter ended.
struct RunOutcome
{
    int exitStatus = 0; // when it exited
    int signal = 0;     // the signal that ended it, else 0
    bool ended = false; // true when the caller ended the command early
};

struct RunOptions
{
    // References are expanded in the command text before this position only;
    // the rest (the redirections, which name the output file) is taken as it
    // is. Negative: the whole text.
    qsizetype verbatimFrom = -1;
};

// The kernel's limit for one argument of a program (MAX_ARG_STRLEN), in
// bytes, the terminating NUL included.
inline constexpr qsizetype kArgumentLimit = 128 * 1024;

// The size in bytes, the NUL included, of the longest argument that Run
// would hand the kernel for commandText with these options: the kernel
// refuses to start a program with one over kArgumentLimit.
qsizetype LongestArgumentSize(const QString &commandText, const RunOptions &options = {});

// A started interpreter, not reaped yet. pidfd is -1 where the kernel has no
// process descriptors; it becomes readable when the process ends.
struct StartedProcess
{
    pid_t pid = -1;
    int pidfd = -1;
};

// Starts commandText, after expanding its references, and returns at once. A
// text of the form "INTERPRETER /c REST" runs INTERPRETER with the two
// arguments "-c" and REST. The interpreter gets no terminal, /dev/null as
// standard input, a session of its own, and outputFd as its standard output
// and standard error, so whatever it prints itself (a syntax error, say) is
// captured too; outputFd is also open in it under InterpreterOutputPath().
// Throws Error when the interpreter cannot be started.
StartedProcess Start(const QString &commandText, int outputFd, const RunOptions &options = {});

// Ends the command's whole session: SIGTERM, then SIGKILL after
// graceMilliseconds for what is left of it.
void EndSession(const StartedProcess &process, int graceMilliseconds);

// Waits for the process to be gone, reaps it and closes its descriptor.
RunOutcome Reap(StartedProcess &process);

// Starts commandText and waits for it to end, blocking the thread.
RunOutcome Run(const QString &commandText, int outputFd, const RunOptions &options = {});

} // namespace platform
