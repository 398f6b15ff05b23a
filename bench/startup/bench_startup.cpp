// With --child it is the program itself, started by app::Run as main() starts
// it, plus a watcher that, once the main window's first paint has been flushed, prints
// the monotonic clock and ends the process. Without it, it starts that child
// and `xterm -e true` (when xterm is on the PATH) 10 times each (3 with
// --quick), and prints the medians of the time from posix_spawn to the first
// frame (for xterm: to its exit) and of the peak resident memory from wait4.
#include "table.h"

#include "app/application.h"

#include <QWidget>
#include <QByteArray>
#include <QEvent>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

long long monotonicNanoseconds()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Reports once the first paint event of the window has been handled and the
// event loop is back, which is when the frame has gone to the screen.
class FirstFrameWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("%lld\n", monotonicNanoseconds());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

int runProgram(int argc, char *argv[])
{
    FirstFrameWatcher watcher;
    return app::Run(argc, argv, [&watcher](QWidget &mainWindow) { mainWindow.installEventFilter(&watcher); });
}

struct Run
{
    double milliseconds = 0;
    double peakMB = 0;
};

// Starts argv, waits for it and measures it; with a pipe, the child's first
// line of output is the clock at its first frame.
Run measure(std::vector<char *> argv, bool readsFrameTime)
{
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readsFrameTime) {
        if (::pipe(pipeEnds) != 0)
            std::abort();
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    argv.push_back(nullptr);
    const long long start = monotonicNanoseconds();
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    long long frame = 0;
    if (readsFrameTime) {
        ::close(pipeEnds[1]);
        char text[64] = {};
        size_t filled = 0;
        for (ssize_t n; filled < sizeof text - 1 && (n = ::read(pipeEnds[0], text + filled, sizeof text - 1 - filled)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            filled += size_t(n);
        }
        ::close(pipeEnds[0]);
        frame = std::atoll(text);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const long long end = readsFrameTime ? frame : monotonicNanoseconds();
    if (end <= start) {
        std::fprintf(stderr, "%s gave no first frame\n", argv[0]);
        std::exit(1);
    }
    return {double(end - start) / 1e6, double(usage.ru_maxrss) / 1024.0};
}

bool onPath(const char *program)
{
    return std::system((QByteArray("command -v ") + program + " >/dev/null 2>&1").constData()) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runProgram(argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs an X display (DISPLAY)\n");
        return 1;
    }
    ::unsetenv("QT_QPA_PLATFORM");
    const int runs = argc > 1 && std::strcmp(argv[1], "--quick") == 0 ? 3 : 10;
    char child[] = "--child";
    char xterm[] = "xterm";
    char dashE[] = "-e";
    char trueProgram[] = "true";
    const bool haveXterm = onPath(xterm);

    std::vector<double> programTimes, programPeaks, xtermTimes, xtermPeaks;
    measure({argv[0], child}, true); // warm the caches of fonts and libraries
    if (haveXterm)
        measure({xterm, dashE, trueProgram}, false);
    for (int i = 0; i < runs; ++i) {
        const Run program = measure({argv[0], child}, true);
        programTimes.push_back(program.milliseconds);
        programPeaks.push_back(program.peakMB);
        if (haveXterm) {
            const Run other = measure({xterm, dashE, trueProgram}, false);
            xtermTimes.push_back(other.milliseconds);
            xtermPeaks.push_back(other.peakMB);
        }
    }
    if (haveXterm) {
        bench::printRow("start->first frame vs `xterm -e true`", bench::median(programTimes),
                        bench::median(xtermTimes), 0.7, "ms");
        bench::printRow("peak RSS at first frame vs `xterm -e true`", bench::median(programPeaks),
                        bench::median(xtermPeaks), 0, "MB");
    } else {
        bench::printLimitRow("start->first frame (no xterm installed)", bench::median(programTimes), 1e9, "ms");
    }
    bench::printLimitRow("peak RSS at first frame", bench::median(programPeaks), 40, "MB");
    return 0;
}
