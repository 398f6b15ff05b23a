#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The launcher: starts the command interpreter hidden and waits for it.
namespace platform {

// Replaces each %NAME% whose NAME is set in the environment by its value
// (names are case-sensitive). An undefined reference, a lone % and %% stay as
// they are; expanded text is not expanded again.
QString ExpandEnvironmentReferences(const QString &text);

// The path under which the interpreter reaches the report descriptor that
// Run hands it (RunOptions::reportFd): a descriptor above the single digits a
// POSIX shell's redirections can name, so no redirection of the line's own
// takes it over.
QString ReportPath();

// Work that goes on while a command runs, stepped by a wait that keeps an
// event loop going; a wait that blocks never starts it.
class WaitWork
{
public:
    virtual ~WaitWork() = default;
    // The command runs past the wait's short first part, so the work starts.
    // Returns a descriptor that becomes readable when step() has work, or -1.
    virtual int start() = 0;
    // The process has ended: the work completes what is left.
    virtual void processEnded() = 0;
    // Does a short slice of the work. Returns the milliseconds until it wants
    // the next slice without being woken (0: at once), or -1.
    virtual int step() = 0;
    // True once nothing is left after processEnded().
    virtual bool done() const = 0;
};

// How long a command that is ended early has to go after SIGTERM, before
// SIGKILL ends what is left of it.
inline constexpr int kKillGraceMilliseconds = 300;

// How a caller waits for a started interpreter. The default blocks the thread;
// a window supplies one that keeps painting and can end the command early.
class ProcessWait
{
public:
    virtual ~ProcessWait() = default;
    // The grace between SIGTERM and SIGKILL when the command is ended early.
    virtual int killGraceMilliseconds() const { return kKillGraceMilliseconds; }
    // Returns true once the process has ended (it is not reaped here) and the
    // work, if it was started, is done; false when the caller wants the
    // command ended now. pidfd is -1 where the kernel has no process
    // descriptors. work may be nullptr.
    virtual bool waitForExit(pid_t pid, int pidfd, WaitWork *work) = 0;
};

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
    ProcessWait *wait = nullptr; // nullptr blocks
    WaitWork *work = nullptr;    // stepped by a wait that keeps an event loop going
    // A descriptor of the caller's that the interpreter also gets, reachable
    // under ReportPath(), for what it reports of itself; -1: none.
    int reportFd = -1;
    // Given after REST as they are (no references expanded), as the
    // interpreter's parameters $1, $2, ...; $0 is the interpreter.
    QStringList parameters;
};

// The kernel's limit for one argument of a program (MAX_ARG_STRLEN), in
// bytes, the terminating NUL included.
inline constexpr qsizetype kArgumentLimit = 128 * 1024;

// The size in bytes, the NUL included, of the longest argument that Run
// would hand the kernel for commandText with these options: the kernel
// refuses to start a program with one over kArgumentLimit.
qsizetype LongestArgumentSize(const QString &commandText, const RunOptions &options = {});

// Runs commandText, after expanding its references, to its end. A text of the
// form "INTERPRETER /c REST" runs INTERPRETER with the two arguments "-c" and
// REST. The interpreter gets no terminal, /dev/null as standard input, a
// session of its own, and outputFd as its standard output and standard error,
// so whatever it prints itself (a syntax error, say) is captured too.
// Ending the command early ends its whole session: SIGTERM, then SIGKILL after
// the wait's grace. Throws Error when the interpreter cannot be started.
RunOutcome Run(const QString &commandText, int outputFd, const RunOptions &options = {});

} // namespace platform
