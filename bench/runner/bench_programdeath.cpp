// Milliseconds from the death of the program (SIGKILL) while a command runs
// until the command has ended: a fresh child process of the benchmark is the
// program, running the line through Module1::RunCapturedCommand with its
// blocking wait; the line writes its interpreter's pid to a FIFO, and the
// interpreter is watched through a process descriptor. `sleep` ends at
// SIGTERM; the second line ignores SIGTERM and ends at the SIGKILL after the
// grace. Against the limit of one second. --quick runs 5 rounds instead of 20.
#include "table.h"

#include "runner/module1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One round: the milliseconds until the interpreter ended, or -1. The line
// writes the interpreter's pid to the FIFO report.
double endAfterDeath(const QByteArray &line, const QByteArray &report)
{
    const pid_t program = ::fork();
    if (program == 0) {
        Module1::RunCapturedCommand(QString::fromUtf8(line));
        ::_exit(0);
    }
    char digits[32] = {};
    const int fd = ::open(report.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? ::read(fd, digits, sizeof digits - 1) : -1;
    if (fd >= 0)
        ::close(fd);
    const pid_t interpreter = got > 0 ? pid_t(std::atoi(digits)) : -1;
    const int pidfd = interpreter > 0 ? int(::syscall(SYS_pidfd_open, interpreter, 0)) : -1;
    QElapsedTimer clock;
    clock.start();
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    double took = -1;
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        if (::poll(&p, 1, 10000) == 1)
            took = double(clock.nsecsElapsed()) / 1e6;
        ::close(pidfd);
    }
    return took;
}

void measure(const char *name, const char *line, const QByteArray &report, int rounds)
{
    std::vector<double> times;
    double worst = 0;
    for (int i = 0; i < rounds; ++i) {
        const double took = endAfterDeath(QByteArray(line).replace("REPORT", report), report);
        if (took < 0) {
            // Not seen to end within the 10 s looked for: over the limit.
            bench::printLimitRow(name, 10000, 1000, "ms");
            return;
        }
        times.push_back(took);
        worst = std::max(worst, took);
    }
    char worstName[128];
    std::snprintf(worstName, sizeof worstName, "%s, worst", name);
    bench::printLimitRow(name, bench::median(times), 1000, "ms");
    bench::printLimitRow(worstName, worst, 1000, "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("ComSpec", "/bin/sh");
    const int rounds = argc > 1 && std::strcmp(argv[1], "--quick") == 0 ? 5 : 20;
    QTemporaryDir dir;
    const QByteArray report = QFile::encodeName(dir.filePath(QStringLiteral("report")));
    if (::mkfifo(report.constData(), 0600) != 0)
        return 1;
    measure("program killed: `sleep` ends", "echo $$ >'REPORT'; exec sleep 1000", report, rounds);
    measure("program killed: SIGTERM ignored, ends", "trap '' TERM; echo $$ >'REPORT'; sleep 1000", report, rounds);
    return 0;
}
