#include "otheruser.h"
#include "scratchfilesystem.h"
#include "sharedfolder.h"
#include "testfiles.h"
#include "xserver.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <optional>

#include <cstring>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace {

using testfiles::readFile;

QString appChildPath()
{
    return QStringLiteral(QUORVEL_APP_CHILD);
}

// Waits until the child has printed line; false when it ended first.
bool waitForLine(QProcess &child, const QByteArray &line, QByteArray &output)
{
    while (!output.contains(line + '\n')) {
        if (!child.waitForReadyRead(60000))
            return false;
        output += child.readAllStandardOutput();
    }
    return true;
}

void setOrRemove(QProcessEnvironment &environment, const QString &name, const QString &value)
{
    if (value.isNull())
        environment.remove(name);
    else
        environment.insert(name, value);
}

// What the pane showed in "shown" mode, from the child's standard output.
QByteArray paneShown(const QByteArray &output)
{
    const qsizetype at = output.indexOf("shown\n");
    return at < 0 ? QByteArray() : output.mid(at + 6);
}

// The processes whose environment holds mark ("NAME=VALUE").
QList<pid_t> processesMarked(const QByteArray &mark)
{
    QList<pid_t> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = pid_t(name.toInt(&isNumber));
        if (isNumber && readFile(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0').contains(mark))
            found.append(pid);
    }
    return found;
}

// The processes of session sid that still run: neither gone nor a zombie
// waiting for its reaper (whose environment reads empty).
QList<pid_t> runningInSession(pid_t sid)
{
    QList<pid_t> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = pid_t(name.toInt(&isNumber));
        if (!isNumber)
            continue;
        // state, ppid, pgrp, session follow the command name, which may hold blanks.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 3 && fields[3].toInt() == sid && fields[0] != "Z" && fields[0] != "X")
            found.append(pid);
    }
    return found;
}

// The blocks in use on the file system that holds path.
qint64 usedBlocks(const QString &path)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_blocks - fs.f_bfree);
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

    std::optional<SharedFolder> m_folder;

    // The folder the program keeps its settings in; the other user may write it.
    QString settingsFolder() const { return m_folder->filePath(QStringLiteral("app")); }
    QString settingsFile() const { return m_folder->filePath(QStringLiteral("app/quorvel.ini")); }
    QString temporaryFolder() const { return m_folder->filePath(QStringLiteral("tmp")); }

    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), settingsFolder());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder->filePath(QStringLiteral("app/xdg")));
        environment.insert(QStringLiteral("ComSpec"), QStringLiteral("/bin/sh"));
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder());
        return environment;
    }

private Q_SLOTS:
    void init()
    {
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
        QVERIFY(QDir().mkdir(settingsFolder()) && testfiles::setMode(settingsFolder(), 0777));
        QVERIFY(QDir().mkdir(temporaryFolder()) && testfiles::setMode(temporaryFolder(), 0777));
    }
    void cleanup() { m_folder.reset(); }

    // However the session ends, the state is saved once and the process
    // ends: the signals run the shutdown of a closed window, and a lost X
    // connection saves the state as last known before Qt ends the process.
    // A command that runs then is ended, its whole session, and its capture
    // file goes.
    void sessionEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("closingHandlers"); // how often Form1's closing handler ran
        QTest::newRow("SIGTERM") << QStringLiteral("TERM") << 0 << 1;
        QTest::newRow("SIGHUP") << QStringLiteral("HUP") << 0 << 1;
        QTest::newRow("SIGINT") << QStringLiteral("INT") << 0 << 1;
        QTest::newRow("SIGTERM and SIGHUP at once") << QStringLiteral("TERM HUP") << 0 << 1;
        QTest::newRow("SIGTERM while a command runs") << QStringLiteral("TERM command") << 0 << 1;
        // A write to a lost X connection raises SIGPIPE before Qt sees the loss.
        QTest::newRow("SIGPIPE, then SIGTERM") << QStringLiteral("PIPE TERM") << 0 << 1;
        QTest::newRow("the X server ends") << QStringLiteral("X") << 1 << 0;
        QTest::newRow("the X server ends while a command runs") << QStringLiteral("X command") << 1 << 0;
    }
    void sessionEnds()
    {
        QFETCH(QString, how);
        QFETCH(int, exitCode);
        QFETCH(int, closingHandlers);
        QProcessEnvironment environment = childEnvironment();
        QProcess xServer;
        if (how.startsWith(QLatin1String("X"))) {
            const QString display = testfiles::startXServer(xServer);
            QVERIFY2(!display.isEmpty(), "Xvfb did not start");
            environment.insert(QStringLiteral("DISPLAY"), display);
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(settingsFolder());
        QStringList arguments{settingsFolder()};
        // The interpreter notes its process id, which leads its session.
        const QString pidFile = m_folder->filePath(QStringLiteral("session"));
        const QString line = QStringLiteral("echo $$ >%1; sleep 77; echo done").arg(pidFile);
        if (how.contains(QLatin1String("command")))
            arguments << QStringLiteral("command") << line;
        child.start(appChildPath(), arguments);
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QVERIFY2(waitForLine(child, "ready", output), output.constData());

        if (how.startsWith(QLatin1String("X"))) {
            xServer.terminate();
            QVERIFY(xServer.waitForFinished());
        }
        if (how.contains(QLatin1String("PIPE")))
            ::kill(pid_t(child.processId()), SIGPIPE);
        if (how.contains(QLatin1String("TERM")))
            ::kill(pid_t(child.processId()), SIGTERM);
        if (how.contains(QLatin1String("HUP")))
            ::kill(pid_t(child.processId()), SIGHUP);
        if (how.contains(QLatin1String("INT")))
            ::kill(pid_t(child.processId()), SIGINT);
        QVERIFY(child.waitForFinished(60000));
        output += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();

        QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
        QCOMPARE(child.exitCode(), exitCode);
        QCOMPARE(output.count("queryunload Form1\n"), closingHandlers);
        const QByteArray saved = readFile(settingsFile());
        QVERIFY2(saved.startsWith("[Data]\nXPOS="), saved.constData());
        QVERIFY2(saved.contains("\nLASTCPATH=" + QFile::encodeName(settingsFolder()) + '\n'), saved.constData());
        QCOMPARE(QDir(temporaryFolder()).entryList({QStringLiteral("rad*.tmp")}, QDir::Files), QStringList());
        if (how.contains(QLatin1String("command"))) {
            QVERIFY2(saved.contains("\nCOMBO0=" + line.toUtf8() + '\n'), saved.constData());
            const pid_t session = pid_t(readFile(pidFile).trimmed().toInt());
            QVERIFY(session > 1);
            QTRY_VERIFY(::kill(-session, 0) != 0 && errno == ESRCH);
        }
    }

    // The program dies while a command runs: killed by a signal it cannot
    // catch, or crashed. Nothing of it runs any more, yet the command's whole
    // session ends and no capture file remains, with or without a name; no
    // process that the program started is left.
    void commandEndsWhenTheProgramDies_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("named");
        // A command that prints on and on, without filling the small
        // temporary folder: yes would fill it and end there by itself.
        const QString printing = QStringLiteral("while :; do echo printing; sleep 0.01; done");
        for (const int signal : {SIGKILL, SIGABRT, SIGSEGV}) {
            const QByteArray name = QByteArray(sigabbrev_np(signal));
            QTest::addRow("SIG%s, printing", name.constData()) << signal << printing << false;
            QTest::addRow("SIG%s, sleep", name.constData()) << signal << QStringLiteral("sleep 1000") << false;
            QTest::addRow("SIG%s, printing, named file", name.constData()) << signal << printing << true;
        }
        QTest::newRow("SIGKILL, sleep that ignores SIGTERM, named file")
            << SIGKILL << QStringLiteral("trap '' TERM; sleep 1000") << true;
    }
    void commandEndsWhenTheProgramDies()
    {
        QFETCH(int, signal);
        QFETCH(QString, command);
        QFETCH(bool, named);
        ScratchFileSystem temporary(m_folder->filePath(QStringLiteral("scratch")), "64m");
        QVERIFY2(temporary.isMounted(), qPrintable(temporary.error()));
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        // Else Qt makes its runtime folder in TMPDIR.
        const QString runtime = m_folder->filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(runtime) && testfiles::setMode(runtime, 0700));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Every process the program starts carries it in its environment.
        const QByteArray mark = "QUORVEL_TEST_MARK=" + QByteArray::number(::getpid()) + '-' + QTest::currentDataTag();
        environment.insert(QString::fromLatin1(mark.left(mark.indexOf('='))),
                           QString::fromLatin1(mark.mid(mark.indexOf('=') + 1)));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(settingsFolder());
        child.setChildProcessModifier([] {
            const struct rlimit none = {0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        const QString pidFile = m_folder->filePath(QStringLiteral("session"));
        const QString line = QStringLiteral("echo $$ >%1; %2").arg(pidFile, command);
        child.start(appChildPath(),
                    {settingsFolder(), named ? QStringLiteral("command-named") : QStringLiteral("command"), line});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QVERIFY2(waitForLine(child, "ready", output), output.constData());
        QTRY_VERIFY(readFile(pidFile).endsWith('\n'));
        const pid_t session = pid_t(readFile(pidFile).trimmed().toInt());
        QVERIFY(session > 1);
        QVERIFY(!runningInSession(session).isEmpty());
        if (named)
            QTRY_COMPARE(QDir(temporary.path()).entryList({QStringLiteral("rad*.tmp")}, QDir::Files).size(), 1);
        else
            QCOMPARE(testfiles::entriesOf(temporary.path()), QStringList());

        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QTRY_COMPARE(runningInSession(session), QList<pid_t>());
        QTRY_COMPARE(processesMarked(mark), QList<pid_t>());
        QCOMPARE(testfiles::entriesOf(temporary.path()), QStringList());
        QTRY_COMPARE(usedBlocks(temporary.path()), 0);
    }

    // A line runs in $ComSpec when it is set, else in the login shell when
    // $SHELL names one of the POSIX family, else in /bin/sh: the program as
    // a user starts it, the line entered in its window.
    void linesRunInTheUsersShell_data()
    {
        QTest::addColumn<QString>("comSpec"); // null: not set
        QTest::addColumn<QString>("shell");   // null: not set
        QTest::addColumn<QString>("interpreter");
        QTest::addColumn<QByteArray>("hereString"); // how `cat <<< hi` begins the pane
        const QString none;
        const QByteArray syntaxError("/bin/sh: 1: eval: Syntax error: redirection unexpected\n");
        QTest::newRow("SHELL=/bin/bash") << none << "/bin/bash" << "/bin/bash" << QByteArray("hi\n");
        QTest::newRow("SHELL=/usr/bin/fish") << none << "/usr/bin/fish" << "/bin/sh" << syntaxError;
        QTest::newRow("SHELL not set") << none << none << "/bin/sh" << syntaxError;
        QTest::newRow("ComSpec set wins") << "/bin/sh" << "/bin/bash" << "/bin/sh" << syntaxError;
    }
    void linesRunInTheUsersShell()
    {
        QFETCH(QString, comSpec);
        QFETCH(QString, shell);
        QFETCH(QString, interpreter);
        QFETCH(QByteArray, hereString);
        QProcessEnvironment environment = childEnvironment();
        setOrRemove(environment, QStringLiteral("ComSpec"), comSpec);
        setOrRemove(environment, QStringLiteral("SHELL"), shell);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(settingsFolder());
        child.start(appChildPath(), {settingsFolder(), QStringLiteral("shown"),
                                     QStringLiteral("(eval 'cat <<< hi') 2>&1; echo \"$0\"; echo @end@")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        const QByteArray pane = paneShown(child.readAllStandardOutput());
        QVERIFY2(pane.startsWith(hereString), pane.constData());
        QVERIFY2(pane.contains('\n' + interpreter.toUtf8() + "\n@end@"), pane.constData());
    }

    // Binary output through the window on an X server: Qt's notes on fonts
    // without OpenType tables for a script stay off standard error, unless
    // the user's own logging rules ask for them; the program's own messages
    // stay. The output's first line, in view, holds Syriac, Thaana and N'Ko
    // letters, which the pane's fonts lack, so the notes come for certain.
    void standardErrorStaysQuiet_data()
    {
        QTest::addColumn<QString>("rules"); // QT_LOGGING_RULES, null: not set
        QTest::addColumn<bool>("settingsReadable");
        QTest::addColumn<bool>("fontNotes");
        const QString none;
        QTest::newRow("binary output") << none << true << false;
        QTest::newRow("other rules of the user") << "qt.qpa.*=false" << true << false;
        QTest::newRow("the user's rules win") << "qt.text.font.db.warning=true" << true << true;
        QTest::newRow("the program's own messages stay") << none << false << false;
    }
    void standardErrorStaysQuiet()
    {
        static const QString kBinaryOutput = QStringLiteral(
            "printf '\\334\\200\\336\\200\\337\\200\\n'; head -c 200000 /dev/urandom; printf '\\030\\033\\\\\\n@end@\\n'");
        QFETCH(QString, rules);
        QFETCH(bool, settingsReadable);
        QFETCH(bool, fontNotes);
        if (!settingsReadable)
            QVERIFY(QDir().mkdir(settingsFile()));
        QProcess xServer;
        const QString display = testfiles::startXServer(xServer);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        setOrRemove(environment, QStringLiteral("QT_LOGGING_RULES"), rules);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(settingsFolder());
        child.start(appChildPath(), {settingsFolder(), QStringLiteral("shown"),
                                     kBinaryOutput});
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(120000);
        if (!ended)
            child.kill();
        QVERIFY2(ended, "the window did not show the output");
        const QByteArray errors = child.readAllStandardError();
        QVERIFY(!paneShown(child.readAllStandardOutput()).isEmpty());
        QCOMPARE(errors.contains("OpenType support missing"), fontNotes);
        QCOMPARE(errors.contains(QStringLiteral("設定を").toUtf8()), !settingsReadable);
        xServer.terminate();
        QVERIFY(xServer.waitForFinished());
    }

    // A command that used up the user's process limit leaves Qt no thread to
    // make: painting and converting large images still finish, and the window
    // still closes. Run as the other user, since root is not held to the
    // limit.
    void paintingWithoutNewThreads()
    {
        const QString program = m_folder->copyOfExecutable(appChildPath());
        QVERIFY(!program.isEmpty());
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(settingsFolder());
        child.setChildProcessModifier([] {
            if (!becomeOtherUser())
                ::_exit(kCannotRunAsOtherUser);
        });
        child.start(program, {settingsFolder(), QStringLiteral("paint-limited")});
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(120000);
        if (!ended)
            child.kill();
        QVERIFY2(ended, "the window hung");
        const QByteArray output = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(output.startsWith("limited\npainted\nqueryunload Form1\ngeometry ") && output.count('\n') == 4,
                 output.constData());
        QVERIFY(readFile(settingsFile()).startsWith("[Data]\nXPOS="));
    }

    // No thread or process can be made from the start (the user's process
    // limit is 0): the program says so on standard error and ends at once,
    // rather than wait for ever in the toolkit's start-up. Run as the other
    // user, since root is not held to the limit, on an X server of its own.
    void noThreadAtStartEndsWithAMessage()
    {
        const QString program = m_folder->copyOfExecutable(appChildPath());
        QVERIFY(!program.isEmpty());
        QProcess xServer;
        const QString display = testfiles::startXServer(xServer);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The leak checker of a sanitizer build needs a thread of its own at exit.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(settingsFolder());
        child.setChildProcessModifier([] {
            const struct rlimit none = {0, 0};
            if (!becomeOtherUser() || ::setrlimit(RLIMIT_NPROC, &none) != 0)
                ::_exit(kCannotRunAsOtherUser);
        });
        child.start(program, {settingsFolder()});
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(10000);
        if (!ended)
            child.kill();
        QVERIFY2(ended, "neither a window nor an exit");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY(child.exitCode() != 0 && child.exitCode() != kCannotRunAsOtherUser);
        const QByteArray error = child.readAllStandardError();
        QVERIFY2(error.contains("ulimit -u"), error.constData());
        QCOMPARE(child.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"
