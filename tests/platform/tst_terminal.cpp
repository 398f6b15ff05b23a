// The terminal for Ctrl+Enter: which one is found, and what a recording
// terminal on the PATH is given and runs.
#include "platform/terminal.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// A terminal that writes down its arguments and folder, then runs what
// follows -e with no terminal, its output kept as "screen".
QByteArray recordingTerminal(const QString &record)
{
    // The path goes between single quotes in the script, so it must not contain one itself.
    // Arguments are written with a NUL after each, which keeps blanks and line breaks inside them
    // intact. The shift drops -e, and ".done" is written last, so its presence means that the
    // other records are complete.
    const QByteArray at = QFile::encodeName(record);
    return "#!/bin/sh\n"
           "printf '%s\\0' \"$@\" > '" + at + ".args'\n"
           "pwd > '" + at + ".folder'\n"
           "shift\n"
           "\"$@\" </dev/null >'" + at + ".screen' 2>&1\n"
           "echo done > '" + at + ".done'\n";
}

} // namespace

// Checks the choice of terminal and the command it receives, using a script that stands in for a
// terminal. Qt Test calls init() and cleanup() around each row, so every row has its own folder
// and a PATH holding only the terminals it installs.
class TestTerminal : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    // These four hold the environment as it was before the row, for cleanup() to put back.
    QByteArray m_oldPath;
    QByteArray m_oldTerminal;
    QByteArray m_oldComSpec;
    QByteArray m_oldShell;

    QString bin() const { return m_dir->filePath(QStringLiteral("bin")); }
    QString record() const { return m_dir->filePath(QStringLiteral("record")); }

    // The script needs execute permission to be found and started as a program. Copies under
    // different names write to the same record, so a row should start only one of them.
    bool install(const QString &name)
    {
        const QString path = bin() + u'/' + name;
        return testfiles::writeFile(path, recordingTerminal(record())) && testfiles::setMode(path, 0755);
    }

private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(QDir().mkpath(bin()));
        m_oldPath = qgetenv("PATH");
        m_oldTerminal = qgetenv("TERMINAL");
        m_oldComSpec = qgetenv("ComSpec");
        m_oldShell = qgetenv("SHELL");
        // PATH holds nothing but the private folder, so a terminal installed on the machine cannot
        // be picked. Commands in the test lines must therefore be shell builtins or have a full
        // path.
        qputenv("PATH", QFile::encodeName(bin()));
        qunsetenv("TERMINAL");
    }
    void cleanup()
    {
        qputenv("PATH", m_oldPath);
        testfiles::setOrUnsetEnv("TERMINAL", m_oldTerminal);
        testfiles::setOrUnsetEnv("ComSpec", m_oldComSpec);
        testfiles::setOrUnsetEnv("SHELL", m_oldShell);
        // Last, because destroying the folder deletes the scripts and records in it.
        m_dir.reset();
    }

    void findsTheTerminal_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("terminalVariable");
        QTest::addColumn<QString>("found"); // a name in bin, or empty
        // The order is the order of preference, so mid(1) leaves out $TERMINAL's program and
        // mid(2) leaves only xterm.
        const QStringList all{QStringLiteral("my-term"), QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")};
        QTest::newRow("$TERMINAL first") << all << "my-term" << "my-term";
        QTest::newRow("$TERMINAL by its path") << all << "{bin}/my-term" << "my-term";
        QTest::newRow("then Debian's alternative") << all << "" << "x-terminal-emulator";
        QTest::newRow("$TERMINAL missing") << all.mid(1) << "my-term" << "x-terminal-emulator";
        QTest::newRow("then xterm") << all.mid(2) << "" << "xterm";
        QTest::newRow("none") << QStringList() << "" << "";
    }
    void findsTheTerminal()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, terminalVariable);
        QFETCH(QString, found);
        for (const QString &name : installed)
            QVERIFY(install(name));
        // The rows are built before init() has made the folder, so they write "{bin}" where its
        // path belongs, and it is filled in here.
        if (!terminalVariable.isEmpty())
            qputenv("TERMINAL", QFile::encodeName(terminalVariable.replace(QStringLiteral("{bin}"), bin())));
        QCOMPARE(platform::FindTerminal(), found.isEmpty() ? QString() : bin() + u'/' + found);
    }

    // The line runs as `INTERPRETER -c LINE` runs it, in the folder given,
    // whatever its quotes, comments or exit; the hold comes after it all the
    // same. The interpreter is the one Enter runs lines in: $ComSpec, else a
    // POSIX login shell from $SHELL, else /bin/sh.
    void runsTheLineAsItStands_data()
    {
        QTest::addColumn<QByteArray>("comSpec"); // null: not set
        QTest::addColumn<QByteArray>("shell");   // null: not set
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("written"); // what the line leaves in out.txt
        const QByteArray sh("/bin/sh");
        const QByteArray none;
        QTest::newRow("plain") << sh << none << "echo hi > out.txt" << QByteArray("hi\n");
        QTest::newRow("quotes") << sh << none << "printf '%s|' \"it's\" 'a\"b' '$HOME' > out.txt" << QByteArray("it's|a\"b|$HOME|");
        QTest::newRow("a comment at the end") << sh << none << "echo hi > out.txt # and ; more" << QByteArray("hi\n");
        QTest::newRow("no arguments") << sh << none << "echo \"[$0|$1|$#]\" > out.txt" << QByteArray("[/bin/sh||0]\n");
        QTest::newRow("exit") << sh << none << "echo a > out.txt; exit 3; echo b >> out.txt" << QByteArray("a\n");
        // The shell rejects the line before running any of it, so the redirection never creates
        // out.txt. The null value stands for that missing file, as opposed to an empty one.
        QTest::newRow("an open quote") << sh << none << "echo 'open > out.txt" << QByteArray();
        QTest::newRow("blanks and a semicolon") << sh << none << "  echo one;echo two  > out.txt  " << QByteArray("two\n");
        // The "<<<" form is not part of the POSIX shell language, so the row checks that bash, and
        // not a plain sh, reads the line.
        QTest::newRow("ComSpec's bash") << QByteArray("/bin/bash") << none << "read word <<< hi; echo \"$word\" > out.txt" << QByteArray("hi\n");
        QTest::newRow("the login shell's bash") << none << QByteArray("/bin/bash") << "read word <<< hi; echo \"$word\" > out.txt" << QByteArray("hi\n");
        QTest::newRow("the login shell") << none << QByteArray("/bin/bash") << "echo \"$0\" > out.txt" << QByteArray("/bin/bash\n");
        QTest::newRow("ComSpec wins") << sh << QByteArray("/bin/bash") << "echo \"$0\" > out.txt" << QByteArray("/bin/sh\n");
        // A login shell with a different syntax is passed over, and $0 shows that /bin/sh took its
        // place.
        QTest::newRow("fish is no POSIX shell") << none << QByteArray("/usr/bin/fish") << "echo \"$0\" > out.txt" << QByteArray("/bin/sh\n");
        QTest::newRow("no login shell") << none << none << "echo \"$0\" > out.txt" << QByteArray("/bin/sh\n");
    }
    void runsTheLineAsItStands()
    {
        QFETCH(QByteArray, comSpec);
        QFETCH(QByteArray, shell);
        QFETCH(QString, line);
        QFETCH(QByteArray, written);
        testfiles::setOrUnsetEnv("ComSpec", comSpec);
        testfiles::setOrUnsetEnv("SHELL", shell);
        QVERIFY(install(QStringLiteral("x-terminal-emulator")));
        const QString folder = m_dir->filePath(QStringLiteral("work folder"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(platform::StartInTerminal(platform::FindTerminal(), line, folder));
        // StartInTerminal does not wait for the command, so the test polls for the file the script
        // writes last before it reads the others.
        QTRY_VERIFY(QFile::exists(record() + QStringLiteral(".done")));

        QCOMPARE(testfiles::readFile(record() + QStringLiteral(".folder")), QFile::encodeName(folder) + '\n');
        QList<QByteArray> args = testfiles::readFile(record() + QStringLiteral(".args")).split('\0');
        // The NUL after the last argument makes split() return one empty item too many: "-e", NUL,
        // "-c", NUL gives "-e", "-c" and "".
        args.removeLast();
        // The outer shell is /bin/sh in every row, even where bash runs the line. The line itself
        // travels as a single unchanged argument, outer blanks included.
        QCOMPARE(args.mid(0, 3), (QList<QByteArray>{"-e", "/bin/sh", "-c"}));
        QVERIFY(args.contains(line.toUtf8()));
        QCOMPARE(testfiles::readFile(folder + QStringLiteral("/out.txt")),
                 written.isNull() ? QByteArray("<unreadable>") : written);
        // The message must come last on the screen even when the line exits early or fails to
        // parse, so the hold cannot be part of the same shell script as the line.
        QVERIFY(testfiles::readFile(record() + QStringLiteral(".screen")).endsWith(platform::TerminalHoldMessage().toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestTerminal)
#include "tst_terminal.moc"
