// The command interpreter: $ComSpec when set, else a login shell of the
// POSIX family from $SHELL, else /bin/sh; and what a line then runs in.
#include "testfiles.h"

#include "platform/interpreter.h"
#include "platform/launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A null value removes the variable, while an empty but non-null one is still written. The tests
// need the two cases kept apart, hence isNull and not isEmpty.
void setOrUnset(const char *name, const QString &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
}

// What "%ComSpec% /c LINE" prints through the launcher.
QByteArray runCapturing(const QString &line)
{
    // Each call has its own folder, so the output starts from a file that does not exist yet. The
    // folder goes when the function returns, after the contents have been read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // The file is read right after this call, so the result holds the whole output only if the
    // command has ended by the time Run returns. The rows that expect a syntax error also need the
    // command's error output to reach this descriptor.
    platform::Run(QStringLiteral("%ComSpec% /c ") + line, fd);
    ::close(fd);
    return testfiles::readFile(path);
}

} // namespace

class TestInterpreter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A bash by the name of another shell of the family, and a bash
        // that cannot be run.
        QVERIFY(QFile::copy(QStringLiteral("/bin/bash"), m_dir.filePath(QStringLiteral("zsh"))));
        // The base name belongs to the family, so only the missing execute bit of mode 0644 can
        // rule this one out.
        QVERIFY(testfiles::writeFile(m_dir.filePath(QStringLiteral("bash")), "#!/bin/sh\n")
                && testfiles::setMode(m_dir.filePath(QStringLiteral("bash")), 0644));
        // A folder usually has its execute bits set, so a test for execute permission alone would
        // take it for a shell.
        QVERIFY(QDir().mkdir(m_dir.filePath(QStringLiteral("ksh"))));
    }

    void chosenInterpreter_data()
    {
        QTest::addColumn<QString>("comSpec"); // null: not set
        QTest::addColumn<QString>("shell");   // null: not set
        QTest::addColumn<QString>("interpreter");
        // A here string works in bash but is a syntax error in dash, so the output tells which
        // shell really ran the line. The /bin/sh rows therefore hold only where /bin/sh is dash.
        QTest::addColumn<QByteArray>("hereString"); // what `cat <<< hi` prints, or the start of its error
        const QString none;
        const QString dir = m_dir.path();
        QTest::newRow("bash") << none << "/bin/bash" << "/bin/bash" << QByteArray("hi\n");
        QTest::newRow("dash") << none << "/bin/dash" << "/bin/dash" << QByteArray("/bin/dash: 1: Syntax error");
        QTest::newRow("sh") << none << "/bin/sh" << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        // The copy is still bash inside, which is why the here string prints "hi" under this name.
        QTest::newRow("zsh, by its base name") << none << dir + QStringLiteral("/zsh") << dir + QStringLiteral("/zsh") << QByteArray("hi\n");
        QTest::newRow("fish") << none << "/usr/bin/fish" << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("csh") << none << "/bin/csh" << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("not set") << none << none << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("empty") << none << "" << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("no path") << none << "bash" << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("not executable") << none << dir + QStringLiteral("/bash") << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("a folder") << none << dir + QStringLiteral("/ksh") << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("ComSpec wins") << "/bin/sh" << "/bin/bash" << "/bin/sh" << QByteArray("/bin/sh: 1: Syntax error");
        QTest::newRow("ComSpec alone") << "/bin/bash" << none << "/bin/bash" << QByteArray("hi\n");
        QTest::newRow("ComSpec empty") << "" << "/bin/bash" << "/bin/bash" << QByteArray("hi\n");
    }
    void chosenInterpreter()
    {
        QFETCH(QString, comSpec);
        QFETCH(QString, shell);
        QFETCH(QString, interpreter);
        QFETCH(QByteArray, hereString);
        // Both variables are written for each row, because the SetComSpecWhenUnset call below
        // leaves ComSpec set for the next one.
        setOrUnset("ComSpec", comSpec);
        setOrUnset("SHELL", shell);
        QCOMPARE(platform::CommandInterpreter(), interpreter);
        platform::SetComSpecWhenUnset();
        QCOMPARE(qEnvironmentVariable("ComSpec"), interpreter);
        // ComSpec now decides the choice, and it must give the same answer as $SHELL or the
        // fallback gave before.
        QCOMPARE(platform::CommandInterpreter(), interpreter);
        const QByteArray printed = runCapturing(QStringLiteral("cat <<< hi"));
        QVERIFY2(printed.startsWith(hereString), printed.constData());
    }
};

QTEST_GUILESS_MAIN(TestInterpreter)
#include "tst_interpreter.moc"
