#include "testfiles.h"

#include "platform/atdeath.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// A sleep that leads a session of its own, as the interpreter of a command does.
pid_t startSleepingSession()
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const char *argv[] = {"sleep", "1000", nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, &attributes, const_cast<char **>(argv), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    return pid;
}

bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Runs work in a forked child, "the program", which then dies by signal
// while its AtDeath objects still live. Returns the signal it died by, or 0.
int dieAfter(const std::function<void()> &work, int signal)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        ::_exit(1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSIGNALED(status))
        return 0;
    return WTERMSIG(status);
}

} // namespace

class TestAtDeath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The program killed by SIGABRT or SIGSEGV writes no core file here.
        const struct rlimit none = {0, 0};
        QCOMPARE(::setrlimit(RLIMIT_CORE, &none), 0);
    }

    // The work is done when the program dies holding it, and only then.
    void groupEndsWhenTheProgramDies_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("released");
        QTest::addColumn<bool>("ends");
        QTest::newRow("SIGKILL") << SIGKILL << false << true;
        QTest::newRow("SIGABRT") << SIGABRT << false << true;
        QTest::newRow("SIGSEGV") << SIGSEGV << false << true;
        QTest::newRow("let go, then SIGKILL") << SIGKILL << true << false;
    }
    void groupEndsWhenTheProgramDies()
    {
        QFETCH(int, signal);
        QFETCH(bool, released);
        QFETCH(bool, ends);
        const pid_t session = startSleepingSession();
        QVERIFY(session > 0);
        const int died = dieAfter(
            [&] {
                static std::optional<platform::AtDeath> atDeath;
                atDeath.emplace();
                atDeath->endGroup(session, 300);
                if (released)
                    atDeath->release();
            },
            signal);
        QCOMPARE(died, signal);
        if (ends) {
            QTRY_VERIFY(hasEnded(session));
        } else {
            // Give a wrong watcher the time to act, then look.
            QTest::qWait(500);
            QVERIFY(!hasEnded(session));
            ::kill(session, SIGKILL);
        }
        int status = 0;
        QCOMPARE(::waitpid(session, &status, 0), session);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), ends ? SIGTERM : SIGKILL);
    }

    // The file is emptied, and its name goes if it still names the file.
    void fileGoesWhenTheProgramDies_data()
    {
        QTest::addColumn<bool>("released");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<bool>("replaced"); // another file under the name meanwhile
        QTest::newRow("held") << false << false << false;
        QTest::newRow("held, renamed") << false << true << false;
        QTest::newRow("held, another file under the name") << false << false << true;
        QTest::newRow("let go") << true << false << false;
    }
    void fileGoesWhenTheProgramDies()
    {
        QFETCH(bool, released);
        QFETCH(bool, renamed);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture"));
        const QString moved = dir.filePath(QStringLiteral("moved"));
        QVERIFY(testfiles::writeFile(path, "output"));
        const int died = dieAfter(
            [&] {
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
                static std::optional<platform::AtDeath> atDeath;
                atDeath.emplace();
                atDeath->removeFile(fd, QFile::encodeName(path));
                if (released)
                    atDeath->release();
                if (renamed || replaced)
                    ::rename(QFile::encodeName(path).constData(), QFile::encodeName(moved).constData());
                if (replaced)
                    testfiles::writeFile(path, "another's");
            },
            SIGKILL);
        QCOMPARE(died, SIGKILL);
        const QString kept = renamed || replaced ? moved : path;
        if (released) {
            QTest::qWait(200);
            QCOMPARE(testfiles::readFile(kept), QByteArray("output"));
            return;
        }
        if (!renamed && !replaced) {
            QTRY_VERIFY(!QFile::exists(path));
            return;
        }
        // Emptied under the name it has now, and that name kept.
        const auto sizeOfMoved = [&] {
            const std::optional<struct stat> status = testfiles::statusOf(moved);
            return status ? qint64(status->st_size) : -1;
        };
        QTRY_COMPARE(sizeOfMoved(), 0);
        if (replaced)
            QCOMPARE(testfiles::readFile(path), QByteArray("another's"));
        else
            QVERIFY(!QFile::exists(path));
    }

    // One watcher serves the process from its first work on. It is no child
    // of the process, so nothing waits for it, and it runs under its name.
    // A child forked from the process gets a watcher of its own.
    void oneWatcherThatIsNoChild()
    {
        std::optional<platform::AtDeath> first(std::in_place);
        QVERIFY(first->watching());
        const pid_t watcher = platform::DeathWatcherForTesting();
        QVERIFY(watcher > 0);
        {
            const platform::AtDeath second;
            QVERIFY(second.watching());
            QCOMPARE(platform::DeathWatcherForTesting(), watcher);
        }
        first.reset();
        const platform::AtDeath third;
        QCOMPARE(platform::DeathWatcherForTesting(), watcher);
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
        QCOMPARE(testfiles::readFile(QStringLiteral("/proc/%1/comm").arg(watcher)), QByteArray("quorvel-watch\n"));

        const pid_t session = startSleepingSession();
        QVERIFY(session > 0);
        const int died = dieAfter(
            [&] {
                static std::optional<platform::AtDeath> atDeath;
                atDeath.emplace();
                atDeath->endGroup(session, 300);
                if (platform::DeathWatcherForTesting() == watcher)
                    ::_exit(1);
            },
            SIGKILL);
        QCOMPARE(died, SIGKILL);
        QTRY_VERIFY(hasEnded(session));
        QCOMPARE(::waitpid(session, nullptr, 0), session);
    }
};

QTEST_GUILESS_MAIN(TestAtDeath)
#include "tst_atdeath.moc"
