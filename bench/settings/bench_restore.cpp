// The start with a settings file whose ten history lines hold 100,000
// characters each, against the start with a plain file of ten short lines,
// interleaved in the same run, on the offscreen platform:
// - the program's start, from posix_spawn to its first frame: the child is
//   this benchmark with --child, which runs the program as main() does with
//   its settings file in a folder of the benchmark's own;
// - the main window's start in a running program (constructed, restored,
//   shown and painted once), where the restore's own cost stands out.
// Prints the medians, their ratio and the target of 1.2x for the program's
// start; the page cache is warm.
#include "formfixture.h"
#include "table.h"

#include "app/application.h"
#include "settings/applicationpath.h"
#include "windows/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kHistoryLines = 10;
constexpr int kLongLine = 100000;
constexpr double kTargetRatio = 1.2;

QByteArray settingsFile(qsizetype lineLength)
{
    QByteArray file = "[Data]\nXPOS=1500\nYPOS=1200\nLASTCPATH=/\nSAVEPATH=/tmp\n";
    for (int i = 0; i < kHistoryLines; ++i) {
        const QByteArray head = "echo " + QByteArray::number(i) + ' ';
        file += "COMBO" + QByteArray::number(i) + '=' + head
                + QByteArray(qMax<qsizetype>(lineLength - head.size(), 1), char('a' + i)) + '\n';
    }
    return file;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

long long monotonicNanoseconds()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Notes the first paint of the window it watches; with exitAfter, prints the
// clock once it is handled and ends the process.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(bool exitAfter = false) : m_exitAfter(exitAfter) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            if (m_exitAfter) {
                QTimer::singleShot(0, [] {
                    std::printf("%lld\n", monotonicNanoseconds());
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    bool m_exitAfter;
};

// --child EXECUTABLE: the program, its executable taken to be EXECUTABLE.
int runProgram(int argc, char *argv[])
{
    settings::SetApplicationFilePathForTesting(QString::fromLocal8Bit(argv[2]));
    FirstPaint watcher(true);
    return app::Run(argc, argv, [&watcher](QWidget &mainWindow) { mainWindow.installEventFilter(&watcher); });
}

// Milliseconds from posix_spawn of the child to its first frame.
double programStart(char *self, const QByteArray &executable)
{
    int ends[2];
    if (::pipe(ends) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    char child[] = "--child";
    std::vector<char *> argv{self, child, const_cast<char *>(executable.constData()), nullptr};
    const long long start = monotonicNanoseconds();
    pid_t pid = -1;
    if (::posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    char text[64] = {};
    size_t filled = 0;
    for (ssize_t n; filled < sizeof text - 1 && (n = ::read(ends[0], text + filled, sizeof text - 1 - filled)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        filled += size_t(n);
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const long long frame = std::atoll(text);
    if (frame <= start) {
        std::fprintf(stderr, "bench_restore: the program gave no first frame\n");
        std::exit(1);
    }
    return double(frame - start) / 1e6;
}

// Milliseconds from the window's construction to its first paint handled.
double windowStart()
{
    QElapsedTimer clock;
    clock.start();
    auto *form = new windows::Form1;
    FirstPaint watcher;
    form->installEventFilter(&watcher);
    form->show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const double painted = double(clock.nsecsElapsed()) / 1e6;
    form->removeEventFilter(&watcher);
    delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return painted;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return runProgram(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const QByteArray plain = settingsFile(12);
    const QByteArray longHistory = settingsFile(kLongLine);

    std::vector<double> plainProgram, longProgram;
    {
        QTemporaryDir folder;
        const QString executable = folder.filePath(QStringLiteral("quorvel"));
        const QString ini = folder.filePath(QStringLiteral("quorvel.ini"));
        const int runs = quick ? 3 : 15;
        for (int i = -1; i < runs; ++i) { // the first round warms the caches
            if (!writeFile(ini, plain))
                return 1;
            const double p = programStart(argv[0], QFile::encodeName(executable));
            if (!writeFile(ini, longHistory))
                return 1;
            const double l = programStart(argv[0], QFile::encodeName(executable));
            if (i >= 0) {
                plainProgram.push_back(p);
                longProgram.push_back(l);
            }
        }
    }
    bench::printRow("start, 10 history lines of 100k chars", bench::median(longProgram), bench::median(plainProgram),
                    kTargetRatio, "ms");

    QApplication application(argc, argv);
    FormFixture fixture;
    if (!fixture.isReady()) {
        std::fprintf(stderr, "bench_restore: the window could not be opened\n");
        return 1;
    }
    delete &fixture.form();
    std::vector<double> plainWindow, longWindow;
    const int runs = quick ? 5 : 25;
    for (int i = -1; i < runs; ++i) {
        if (!writeFile(fixture.settingsFile(), plain))
            return 1;
        const double p = windowStart();
        if (!writeFile(fixture.settingsFile(), longHistory))
            return 1;
        const double l = windowStart();
        if (i >= 0) {
            plainWindow.push_back(p);
            longWindow.push_back(l);
        }
    }
    bench::printRow("  window alone, 10 history lines of 100k", bench::median(longWindow), bench::median(plainWindow), 0,
                    "ms");
    return 0;
}
