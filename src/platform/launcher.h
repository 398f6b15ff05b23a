#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include <sys/types.h>

// The launcher: starts the command interpreter hidden and waits for it.
namespace platform {

class AtDeath;

// Replaces each %NAME% whose NAME is set in the environment by its value
// (names are case-sensitive). An undefined reference, a lone % and %% stay as
// they are; expanded text is not expanded again.
QString ExpandEnvironmentReferences(const QString &text);

// The path under which the interpreter reaches the report descriptor that
// Run hands it (RunOptions::reportFd): a descriptor above the single digits a
// POSIX shell's redirections can name, so no redirection of the line's own
// takes it over.
QString ReportPath();

// How long a command that is ended early has to go after SIGTERM, before
// SIGKILL ends what is left of it.
inline constexpr int kKillGraceMilliseconds = 300;

// True once the process has ended within milliseconds, negative: however
// long it takes (it is not reaped).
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
    // A descriptor of the caller's that the interpreter also gets, reachable
    // under ReportPath(), for what it reports of itself; -1: none.
    int reportFd = -1;
    // Given after REST as they are (no references expanded), as the
    // interpreter's parameters $1, $2, ...; $0 is the interpreter.
    QStringList parameters;
    // The grace before SIGKILL when the session is ended for a process that
    // died (the watcher) or went through exit().
    int killGraceMilliseconds = kKillGraceMilliseconds;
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
    // Ends the session should this process die while the command runs (a
    // watcher, see AtDeath); let go when the session ends or is reaped.
    std::shared_ptr<AtDeath> endAtDeath;
};

// Starts commandText, after expanding its references, and returns at once. A
// text of the form "INTERPRETER /c REST" runs INTERPRETER with the two
// arguments "-c" and REST. The interpreter gets no terminal, /dev/null as
// standard input, a session of its own, and outputFd as its standard output
// and standard error, so whatever it prints itself (a syntax error, say) is
// captured too. Throws Error when the interpreter cannot be started.
StartedProcess Start(const QString &commandText, int outputFd, const RunOptions &options = {});

// Ends the command's whole session: SIGTERM, then SIGKILL after
// graceMilliseconds for what is left of it.
void EndSession(StartedProcess &process, int graceMilliseconds);

// Waits for the process to be gone, reaps it and closes its descriptor.
RunOutcome Reap(StartedProcess &process);

// Starts commandText and waits for it to end, blocking the thread.
RunOutcome Run(const QString &commandText, int outputFd, const RunOptions &options = {});

} // namespace platform
