#include "platform/launcher.h"

#include "platform/atdeath.h"
#include "platform/atexit.h"
#include "platform/error.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

// Above the single digits that a POSIX shell's redirections can name.
constexpr int kReportDescriptor = 10;

struct Invocation
{
    QByteArray program;
    QList<QByteArray> arguments;
};

Invocation splitInterpreterCommand(const QString &text, const QStringList &parameters)
{
    static const QString marker = QStringLiteral(" /c ");
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {QFile::encodeName(text), {}};
    Invocation invocation{QFile::encodeName(text.left(at)),
                          {QByteArrayLiteral("-c"), text.mid(at + marker.size()).toUtf8()}};
    if (!parameters.isEmpty()) {
        invocation.arguments.append(invocation.program);
        for (const QString &parameter : parameters)
            invocation.arguments.append(parameter.toUtf8());
    }
    return invocation;
}

// The interpreter leads its own session, so its process group is everything
// it started that did not leave it.
void endSession(pid_t pid, int pidfd, int graceMilliseconds)
{
    ::kill(-pid, SIGTERM);
    // This watches the leader alone. If it goes early, the rest of its group gets SIGKILL at once,
    // without the remaining grace.
    if (!WaitForExitWithin(pid, pidfd, graceMilliseconds))
        ::kill(-pid, SIGKILL);
    // Stragglers that ignored SIGTERM after the leader went.
    ::kill(-pid, SIGKILL);
}

// Once waitpid succeeds the pid may be reused, so nothing may signal it or its group after this.
// If waitpid fails for a reason other than EINTR, outcome keeps its defaults.
void reap(pid_t pid, RunOutcome &outcome)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return;
    }
    if (WIFEXITED(status))
        outcome.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
}

} // namespace

bool WaitForExitWithin(pid_t pid, int pidfd, int milliseconds)
{
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        while (::poll(&p, 1, milliseconds) < 0 && errno == EINTR) {
        }
        return p.revents & POLLIN;
    }
    // Without a process descriptor the process is polled every millisecond.
    for (int waited = 0;; ++waited) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid)
            return true;
        if (milliseconds >= 0 && waited >= milliseconds)
            return false;
        ::usleep(1000);
    }
}

QString ReportPath()
{
    return QStringLiteral("/dev/fd/") + QString::number(kReportDescriptor);
}

QString ExpandEnvironmentReferences(const QString &text)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), i);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0)
            break;
        result += QStringView(text).mid(i, open - i);
        const QByteArray name = text.mid(open + 1, close - open - 1).toLocal8Bit();
        const char *value = name.isEmpty() ? nullptr : std::getenv(name.constData());
        if (value) {
            result += QFile::decodeName(value);
            // The scan goes on in text behind the reference, never in result, so a % inside a
            // value is not looked at.
            i = close + 1;
        } else {
            // Not a reference: keep the first % and look again from the second.
            result += QLatin1Char('%');
            // With HOME=/root, "100%%HOME%" finds an empty name between the first two %, keeps
            // one, then reads %HOME% from the second: "100%/root".
            i = open + 1;
        }
    }
    result += QStringView(text).mid(i);
    return result;
}

qsizetype LongestArgumentSize(const QString &commandText, const RunOptions &options)
{
    const Invocation invocation = splitInterpreterCommand(ExpandEnvironmentReferences(commandText), options.parameters);
    qsizetype longest = invocation.program.size();
    for (const QByteArray &argument : invocation.arguments)
        longest = std::max(longest, argument.size());
    return longest + 1;
}

StartedProcess Start(const QString &commandText, int outputFd, const RunOptions &options)
{
    const Invocation invocation = splitInterpreterCommand(ExpandEnvironmentReferences(commandText), options.parameters);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(invocation.program.constData()));
    for (const QByteArray &argument : invocation.arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    // The report descriptor waits on the first free number while the rest close.
    const int report = options.reportFd >= 0 ? STDERR_FILENO + 1 : -1;
    if (report >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.reportFd, report);
    posix_spawn_file_actions_addclosefrom_np(&actions, std::max(report, STDERR_FILENO) + 1);
    if (report >= 0) {
        posix_spawn_file_actions_adddup2(&actions, report, kReportDescriptor);
        posix_spawn_file_actions_addclose(&actions, report);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Should this process die while the command runs, the watcher ends the
    // session; it runs before the interpreter starts, so that the moment
    // between the start and the watch is one message.
    auto endAtDeath = std::make_shared<AtDeath>();
    pid_t pid = -1;
    const int spawnError = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throwSystemError(QStringLiteral("start ") + QFile::decodeName(invocation.program), spawnError);
    endAtDeath->endGroup(pid, options.killGraceMilliseconds);
    return {pid, int(::syscall(SYS_pidfd_open, pid, 0)), std::move(endAtDeath)};
}

void EndSession(StartedProcess &process, int graceMilliseconds)
{
    endSession(process.pid, process.pidfd, graceMilliseconds);
    // Ended: the watcher has nothing left to do for it.
    if (process.endAtDeath)
        process.endAtDeath->release();
}

RunOutcome Reap(StartedProcess &process)
{
    // Let go while the interpreter is not yet reaped, so its process group
    // is still the command's whatever the watcher does meanwhile.
    if (process.endAtDeath)
        process.endAtDeath->release();
    RunOutcome outcome;
    reap(process.pid, outcome);
    if (process.pidfd >= 0)
        ::close(process.pidfd);
    process = {};
    return outcome;
}

RunOutcome Run(const QString &commandText, int outputFd, const RunOptions &options)
{
    StartedProcess process = Start(commandText, outputFd, options);
    {
        // The process may end through exit() while it is waited for.
        const AtExit endAtExit([&process, &options] { EndSession(process, options.killGraceMilliseconds); });
        siginfo_t info;
        while (::waitid(P_PID, id_t(process.pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    }
    return Reap(process);
}

} // namespace platform
