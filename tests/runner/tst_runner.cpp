#include "platform/error.h"
#include "platform/eventloopwait.h"
#include "runner/commandtext.h"
#include "runner/module1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>

class TestRunner : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_tmp;

    QStringList leftovers() const { return QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden); }

private Q_SLOTS:
    void init()
    {
        qputenv("ComSpec", "/bin/sh");
        m_tmp.emplace();
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    }
    void cleanup()
    {
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
        m_tmp.reset();
        qunsetenv("TMPDIR");
    }

    void commandText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "dir /w" << "/tmp/radA1B2C.tmp" << "%ComSpec% /c dir /w>>/tmp/radA1B2C.tmp 2<&1";
        QTest::newRow("empty line") << "" << "/tmp/radA1B2C.tmp" << "%ComSpec% /c >>/tmp/radA1B2C.tmp 2<&1";
        QTest::newRow("ends in digit") << "echo 1" << "/tmp/r.tmp" << "%ComSpec% /c echo 1 >>/tmp/r.tmp 2<&1";
        QTest::newRow("ends in blank") << "echo 1 " << "/tmp/r.tmp" << "%ComSpec% /c echo 1 >>/tmp/r.tmp 2<&1";
        QTest::newRow("line kept as typed") << "  \"a b\"  " << "/t/r" << "%ComSpec% /c   \"a b\"  >>/t/r 2<&1";
        QTest::newRow("path with blank") << "ls" << "/my tmp/r.tmp" << "%ComSpec% /c ls>>'/my tmp/r.tmp' 2<&1";
        QTest::newRow("path with quote") << "ls" << "/it's/r" << "%ComSpec% /c ls>>'/it'\\''s/r' 2<&1";
        QTest::newRow("path with dollar") << "ls" << "/$HOME/r" << "%ComSpec% /c ls>>'/$HOME/r' 2<&1";
    }
    void commandText()
    {
        QFETCH(QString, line);
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(Module1::BuildCommandText(line, path), text);
    }

    void capturesOutput_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("exact");
        QTest::newRow("stdout") << "echo hi" << QByteArray("hi\n") << true;
        QTest::newRow("no output") << "true" << QByteArray() << true;
        QTest::newRow("empty line") << "" << QByteArray() << true;
        QTest::newRow("stderr only") << "nosuchcommand_qv" << QByteArray("not found") << false;
        QTest::newRow("syntax error") << "echo \"unbalanced" << QByteArray("nterminated") << false;
        QTest::newRow("two commands") << "echo a; echo b" << QByteArray("a\nb\n") << true;
        QTest::newRow("ends in digit") << "echo 1" << QByteArray("1\n") << true;
        QTest::newRow("stdout and stderr in order") << "echo out; echo err >&2" << QByteArray("out\nerr\n") << true;
        QTest::newRow("failing status") << "echo partial; exit 7" << QByteArray("partial\n") << true;
        QTest::newRow("own redirection") << "echo hi >/dev/null; true" << QByteArray() << true;
        QTest::newRow("later redirection wins") << "echo hi >/dev/null" << QByteArray("hi\n") << true;
        QTest::newRow("pipe") << "printf 'b\\na\\n' | sort" << QByteArray("a\nb\n") << true;
        QTest::newRow("not utf-8") << "printf 'a\\377b'" << QByteArray("a\xEF\xBF\xBD" "b") << true;
        QTest::newRow("japanese") << "echo 日本語" << QByteArray("日本語\n") << true;
        QTest::newRow("waits for no input") << "cat" << QByteArray() << true;
        // The comment swallows the redirection, so nothing makes the file again.
        QTest::newRow("file deleted by the command") << "echo gone; rm -f \"$TMPDIR\"/rad*.tmp #" << QByteArray() << true;
    }
    void capturesOutput()
    {
        QFETCH(QString, line);
        QFETCH(QByteArray, expected);
        QFETCH(bool, exact);
        const QByteArray output = Module1::RunCapturedCommand(line);
        if (exact)
            QCOMPARE(output, expected);
        else
            QVERIFY2(output.contains(expected), output.constData());
    }

    void temporaryFolderWithBlank()
    {
        const QString spaced = m_tmp->filePath(QStringLiteral("with blank"));
        QVERIFY(QDir().mkpath(spaced));
        qputenv("TMPDIR", QFile::encodeName(spaced));
        QCOMPARE(Module1::RunCapturedCommand(QStringLiteral("echo ok")), QByteArray("ok\n"));
        QVERIFY(QDir(spaced).isEmpty());
        QDir(spaced).removeRecursively();
    }

    void noTemporaryFileLeftAfterManyCalls()
    {
        for (int i = 0; i < 200; ++i)
            Module1::RunCapturedCommand(i % 2 ? QStringLiteral("echo %1").arg(i) : QString());
        // cleanup() checks the folder
    }

    void missingInterpreterFailsAndLeavesNothing()
    {
        qputenv("ComSpec", "/nonexistent/interpreter");
        QVERIFY_THROWS_EXCEPTION(platform::Error, Module1::RunCapturedCommand(QStringLiteral("echo hi")));
    }

    void unusableTemporaryFolderFails()
    {
        qputenv("TMPDIR", "/nonexistent/folder");
        QVERIFY_THROWS_EXCEPTION(platform::Error, Module1::RunCapturedCommand(QStringLiteral("echo hi")));
    }

    void endedCommandReturnsWhatItPrinted()
    {
        // The shell prints its pid, then starts a background and a foreground
        // sleep; ending the command must end the whole session.
        platform::EventLoopWait wait;
        QTimer::singleShot(300, &wait, &platform::EventLoopWait::cancel);
        QElapsedTimer clock;
        clock.start();
        const QByteArray output =
            Module1::RunCapturedCommand(QStringLiteral("echo $$; sleep 1000 & sleep 1000"), &wait);
        QVERIFY2(clock.elapsed() < 1300, qPrintable(QString::number(clock.elapsed())));
        bool ok = false;
        const pid_t session = output.trimmed().toInt(&ok);
        QVERIFY2(ok, output.constData());
        QTRY_VERIFY(::kill(-session, 0) != 0 && errno == ESRCH);
    }

    void endingIgnoringCommandEscalates()
    {
        platform::EventLoopWait wait;
        QTimer::singleShot(200, &wait, &platform::EventLoopWait::cancel);
        const QByteArray output =
            Module1::RunCapturedCommand(QStringLiteral("trap '' TERM; echo $$; while :; do sleep 1; done"), &wait);
        const pid_t session = output.trimmed().toInt();
        QVERIFY(session > 0);
        QTRY_VERIFY(::kill(-session, 0) != 0 && errno == ESRCH);
    }

    void cancelWithoutCommandDoesNothing()
    {
        platform::EventLoopWait wait;
        wait.cancel();
        QCOMPARE(Module1::RunCapturedCommand(QStringLiteral("echo hi"), &wait), QByteArray("hi\n"));
    }
};

QTEST_GUILESS_MAIN(TestRunner)
#include "tst_runner.moc"
