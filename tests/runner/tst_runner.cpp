#include "namedfiles.h"
#include "otheruser.h"
#include "scratchfilesystem.h"
#include "sharedfolder.h"
#include "testfiles.h"

#include "codec/codepage.h"
#include "platform/error.h"
#include "runner/capturenotice.h"
#include "runner/commandtext.h"
#include "runner/interpreterwords.h"
#include "runner/module1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What the runner handed on, and how: whole, or as it came.
struct RecordingTarget : screen::CommandOutput
{
    QByteArray text; // the output, then the notices
    QByteArray notices;
    bool shownAsItCame = false;
    // Set by endOutput and not by setOutput, so it stays false for output handed on whole even
    // though end is filled in.
    bool ended = false;
    screen::OutputEnd end;

    void setOutput(QByteArray utf8, const screen::OutputEnd &how, QByteArrayView lines) override
    {
        text = std::move(utf8);
        runner::AppendNotices(text, lines);
        notices = lines.toByteArray();
        end = how;
    }
    void beginOutput() override
    {
        shownAsItCame = true;
        text.clear();
    }
    void appendOutput(QByteArrayView utf8) override { text.append(utf8); }
    void endOutput(const screen::OutputEnd &how, QByteArrayView lines) override
    {
        runner::AppendNotices(text, lines);
        notices = lines.toByteArray();
        ended = true;
        end = how;
    }
};

// A window that falls behind: each piece takes it a while to take in.
struct LaggingTarget : RecordingTarget
{
    // The lag is per piece, not per byte, so the total delay depends on how many pieces the runner
    // makes of the output.
    explicit LaggingTarget(int milliseconds) : lag(milliseconds) {}
    int lag;

    void appendOutput(QByteArrayView utf8) override
    {
        RecordingTarget::appendOutput(utf8);
        // Blocks the calling thread after the piece is stored, so the text already holds the piece
        // while the caller is still held up.
        QThread::msleep(lag);
    }
};

// Starts line into target and lets this thread's event loop drive it to its
// end; it is stopped, as Esc stops it, stopAfter ms after its start when that
// is not negative, onStop called first.
void runInLoop(const QString &line, screen::CommandOutput &target, const Module1::CaptureOptions &options = {},
               int stopAfter = -1, const std::function<void()> &onStop = {})
{
    const std::unique_ptr<runner::RunningCommand> command = Module1::RunCapturedCommand(line, target, options);
    QVERIFY(command->isRunning());
    QSignalSpy finished(command.get(), &runner::RunningCommand::finished);
    if (stopAfter >= 0) {
        QTimer::singleShot(stopAfter, command.get(), [&] {
            if (onStop)
                onStop();
            command->stop();
        });
    }
    if (command->isRunning())
        QVERIFY(finished.wait(600000));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!command->isRunning());
}

// The bytes that `seq 1 last` prints, built here so that the expectation does not come from the
// command under test. seqOutput(3) is "1\n2\n3\n"; a last below 1 gives an empty array.
QByteArray seqOutput(int last)
{
    QByteArray text;
    for (int i = 1; i <= last; ++i)
        text += QByteArray::number(i) + '\n';
    return text;
}

// The longest start of valid text whose bytes and four bytes a line fit budget.
QByteArray keptWithin(const QByteArray &text, qsizetype budget)
{
    qsizetype cost = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype step = text.at(at) == '\n' ? 5 : 1;
        if (cost + step > budget)
            break;
        cost += step;
        ++at;
    }
    // Steps back off UTF-8 continuation bytes so that no character is cut in half. Where the loop
    // took in the whole text there is no byte at this position to look at, and nothing is taken
    // back.
    while (at > 0 && at < text.size() && (uchar(text.at(at)) & 0xC0) == 0x80)
        --at;
    return text.first(at);
}

// A shell command that prints each piece with printf, a pause between them,
// to standard output or to standard error.
QString printInPieces(const QByteArrayList &pieces, bool toStandardError)
{
    QStringList commands;
    for (const QByteArray &piece : pieces) {
        QString octal;
        // Three octal digits with leading zeros, so that a digit following in the text cannot be
        // read as part of the escape: "a" becomes \141 and a line feed \012. Octal also keeps
        // quotes, percent signs and invalid bytes away from the shell and from printf's own
        // format.
        for (const char c : piece)
            octal += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
        commands << QStringLiteral("printf '%1'%2").arg(octal, toStandardError ? QStringLiteral(" >&2") : QString());
    }
    // The first sleep makes the command run on, so that the runner starts showing output as it
    // comes; the longer ones let it read one piece before the next is written. With no pieces the
    // sleep alone remains and the output is empty.
    return QStringLiteral("sleep 0.1; ") + commands.join(QStringLiteral("; sleep 0.2; "));
}

} // namespace

class TestRunner : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_tmp;

    // Looks at files directly in the folder, hidden ones included, but not at subfolders or inside
    // them. Tests that move TMPDIR to a subfolder therefore check that one themselves.
    QStringList leftovers() const { return QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden); }

private Q_SLOTS:
    void init()
    {
        // Set again before each test because missingInterpreterFailsAndLeavesNothing() changes it
        // and does not put it back.
        qputenv("ComSpec", "/bin/sh");
        // Created before TMPDIR is set: QTemporaryDir takes its place from the same variable, so
        // the folder must not be made while TMPDIR names one that is going away.
        m_tmp.emplace();
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    }
    void cleanup()
    {
        // Must come before the reset, which deletes the folder with whatever is in it and would
        // hide a leftover capture file.
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
        m_tmp.reset();
        qunsetenv("TMPDIR");
    }

    // The interpreter gets the line as it was typed: nothing is added to it.
    void commandText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "dir /w" << "%ComSpec% /c dir /w";
        QTest::newRow("empty line") << "" << "%ComSpec% /c ";
        QTest::newRow("ends in digit") << "echo 1" << "%ComSpec% /c echo 1";
        QTest::newRow("ends in a backslash") << "echo x\\" << "%ComSpec% /c echo x\\";
        QTest::newRow("line kept as typed") << "  \"a b\"  " << "%ComSpec% /c   \"a b\"  ";
    }
    void commandText()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QCOMPARE(runner::BuildCommandText(line), text);
    }

    // The interpreter reads the arguments of a cd; nothing else of the text runs.
    void readsArgumentsAsTheInterpreterDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QStringList>>("words");
        const auto list = [](std::initializer_list<const char *> words) {
            QStringList result;
            for (const char *word : words)
                result << QString::fromUtf8(word);
            return std::optional<QStringList>(result);
        };
        QTest::newRow("one word") << "src" << list({"src"});
        QTest::newRow("double quotes") << "\"My Documents\"" << list({"My Documents"});
        QTest::newRow("single quotes and a dollar") << "'a $b'" << list({"a $b"});
        QTest::newRow("a backslash") << "My\\ Documents" << list({"My Documents"});
        QTest::newRow("a variable") << "$HOME/x" << list({qgetenv("HOME").append("/x").constData()});
        QTest::newRow("a variable, split") << "$QV_WORDS" << list({"one", "two"});
        QTest::newRow("a reference") << "%QV_WORDS%" << list({"one", "two"});
        QTest::newRow("leading blanks") << "   x" << list({"x"});
        QTest::newRow("nothing") << "" << list({});
        QTest::newRow("an unset variable") << "$QV_UNSET" << list({});
        QTest::newRow("an empty word") << "\"\"" << list({""});
        QTest::newRow("a comment") << "x #y" << list({"x"});
        QTest::newRow("a parameter is not the text") << "$1" << list({});
        QTest::newRow("a dash") << "-" << list({"-"});
        QTest::newRow("Japanese") << "'日本 語'" << list({"日本 語"});
        QTest::newRow("a quote left open") << "\"open" << std::optional<QStringList>();
        QTest::newRow("a required variable") << "${QV_UNSET?}" << std::optional<QStringList>();
    }
    void readsArgumentsAsTheInterpreterDoes()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QStringList>, words);
        qputenv("QV_WORDS", "one two");
        const std::optional<QStringList> read = runner::ReadArguments(text);
        qunsetenv("QV_WORDS");
        QCOMPARE(read.has_value(), words.has_value());
        if (words)
            QCOMPARE(*read, *words);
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
        QTest::newRow("own redirection last") << "echo hi >/dev/null" << QByteArray() << true;
        QTest::newRow("a trailing backslash") << "printf abc; echo x\\" << QByteArray("abcx\\\n") << true;
        QTest::newRow("pipe") << "printf 'b\\na\\n' | sort" << QByteArray("a\nb\n") << true;
        QTest::newRow("not utf-8") << "printf 'a\\377b'" << QByteArray("a\xEF\xBF\xBD" "b") << true;
        QTest::newRow("japanese") << "echo 日本語" << QByteArray("日本語\n") << true;
        QTest::newRow("waits for no input") << "cat" << QByteArray() << true;
        // The runner reads through its own descriptor, so the name going
        // loses nothing.
        QTest::newRow("file deleted by the command") << "echo gone; rm -f \"$TMPDIR\"/rad*.tmp #" << QByteArray("gone\n")
                                                     << true;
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
        // The folder is a subfolder that cleanup() does not look into, so the check for a leftover
        // capture file is made here.
        QVERIFY(QDir(spaced).isEmpty());
        QDir(spaced).removeRecursively();
    }

    void noTemporaryFileLeftAfterManyCalls()
    {
        // Even turns run an empty line and odd ones an echo, so both a silent and a printing
        // command are repeated 100 times.
        for (int i = 0; i < 200; ++i)
            Module1::RunCapturedCommand(i % 2 ? QStringLiteral("echo %1").arg(i) : QString());
        // cleanup() checks the folder
    }

    void missingInterpreterFailsAndLeavesNothing()
    {
        qputenv("ComSpec", "/nonexistent/interpreter");
        // The failure comes as an exception and not as empty output, which would look the same as
        // a command that printed nothing. cleanup() then checks that no capture file was left
        // behind.
        QVERIFY_THROWS_EXCEPTION(platform::Error, Module1::RunCapturedCommand(QStringLiteral("echo hi")));
    }

    // A TMPDIR that names no folder this user can write: the file goes to /tmp,
    // without a name there.
    void unusableTemporaryFolderFallsBackToTmp_data()
    {
        QTest::addColumn<QString>("folder"); // below the test's own folder, which is root's and 0700
        QTest::addColumn<bool>("asOtherUser");
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("not writable by this user") << "" << true;
    }
    void unusableTemporaryFolderFallsBackToTmp()
    {
        QFETCH(QString, folder);
        QFETCH(bool, asOtherUser);
        QVERIFY(testfiles::writeFile(m_tmp->filePath(QStringLiteral("file")), "a file"));
        qputenv("TMPDIR", QFile::encodeName(m_tmp->filePath(folder)));
        // The interpreter's descriptor on the capture file names it.
        const auto capturePath = [] { return Module1::RunCapturedCommand(QStringLiteral("echo hi; readlink /dev/fd/1")); };
        if (asOtherUser) {
            QCOMPARE(runAsOtherUser([&] { return capturePath().startsWith("hi\n/tmp/#") ? 0 : 1; }), 0);
        } else {
            const QByteArray output = capturePath();
            QVERIFY2(output.startsWith("hi\n/tmp/#") && output.endsWith(" (deleted)\n"), output.constData());
            QVERIFY(!QFile::exists(QString::fromUtf8(output.mid(3).trimmed())));
        }
        QVERIFY(QFile::remove(m_tmp->filePath(QStringLiteral("file"))));
    }

    void endedCommandReturnsWhatItPrinted()
    {
        // The shell prints its pid, then starts a background and a foreground
        // sleep; ending the command must end the whole session.
        QElapsedTimer clock;
        clock.start();
        RecordingTarget target;
        runInLoop(QStringLiteral("echo $$; sleep 1000 & sleep 1000"), target, {}, 300);
        QVERIFY2(clock.elapsed() < 1300, qPrintable(QString::number(clock.elapsed())));
        const QByteArray output = target.text;
        bool ok = false;
        const pid_t session = output.trimmed().toInt(&ok);
        QVERIFY2(ok, output.constData());
        QTRY_VERIFY(::kill(-session, 0) != 0 && errno == ESRCH);
    }

    // A command that ignores SIGTERM gets SIGKILL after the grace: the
    // real one, and one that a test sets short.
    void endingIgnoringCommandEscalates_data()
    {
        QTest::addColumn<int>("grace"); // 0: the default
        QTest::newRow("the real grace") << 0;
        QTest::newRow("a grace set short") << 20;
    }
    void endingIgnoringCommandEscalates()
    {
        QFETCH(int, grace);
        Module1::CaptureOptions options;
        if (grace > 0)
            options.killGraceMilliseconds = grace;
        QElapsedTimer sinceCancel;
        RecordingTarget target;
        runInLoop(QStringLiteral("trap '' TERM; echo $$; while :; do sleep 1; done"), target, options, 200,
                  [&] { sinceCancel.start(); });
        const qint64 took = sinceCancel.elapsed();
        const QByteArray output = target.text;
        if (grace > 0)
            QVERIFY2(took < platform::kKillGraceMilliseconds, qPrintable(QString::number(took)));
        else
            QVERIFY2(took >= platform::kKillGraceMilliseconds, qPrintable(QString::number(took)));
        const pid_t session = output.trimmed().toInt();
        QVERIFY(session > 0);
        QTRY_VERIFY(::kill(-session, 0) != 0 && errno == ESRCH);
    }

    void fullTemporaryFolderEndsWithTheNotice_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("runsOn");
        QTest::newRow("ends at once") << "seq 1 100000" << false;
        QTest::newRow("runs on") << "sleep 0.1; seq 1 100000" << true;
    }
    void fullTemporaryFolderEndsWithTheNotice()
    {
        QFETCH(QString, line);
        QFETCH(bool, runsOn);
        // A 64 KiB file system of its own as the temporary folder.
        ScratchFileSystem small(m_tmp->filePath(QStringLiteral("small")), "64k");
        QVERIFY2(small.isMounted(), qPrintable(small.error()));
        qputenv("TMPDIR", QFile::encodeName(small.path()));
        RecordingTarget target;
        runInLoop(line, target);
        QCOMPARE(target.shownAsItCame, runsOn);
        QVERIFY(QDir(small.path()).isEmpty());
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));

        const QByteArray notice = runner::FolderFullNotice().toUtf8() + '\n';
        QVERIFY2(target.text.endsWith(notice), target.text.right(200).constData());
        const QByteArray printed = target.text.chopped(notice.size());
        QVERIFY(printed.size() < 65536 + 2 && printed.size() > 1000);
        // What is there is the start of the output; the notice is on a line
        // of its own, after a line break of its own where the output was cut.
        const QByteArray seq = seqOutput(100000);
        QVERIFY2(seq.startsWith(printed) || seq.startsWith(printed.chopped(1)), printed.right(40).constData());
    }

    // Another user holds every name the capture file could have in a shared
    // temporary folder (mode 1777, a tmpfs of the test's own): all 1,048,576
    // of them, as hard links to one file of theirs. Commands still run, since
    // the file needs no name there; only where it needs one do they fail.
    void namesHeldByAnotherUserStopNoCommand()
    {
        SharedFolder shared;
        QVERIFY(shared.isValid());
        ScratchFileSystem held(shared.filePath(QStringLiteral("tmp")), "1m");
        QVERIFY2(held.isMounted(), qPrintable(held.error()));
        const QByteArray folder = QFile::encodeName(held.path());
        constexpr unsigned kNames = 0x100000;
        const int holding = runAsOtherUser([&] {
            char name[PATH_MAX];
            std::snprintf(name, sizeof name, "%s/held", folder.constData());
            const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                return 1;
            ::close(fd);
            char link[PATH_MAX];
            for (unsigned digits = 0; digits < kNames; ++digits) {
                std::snprintf(link, sizeof link, "%s/rad%05X.tmp", folder.constData(), digits);
                if (::link(name, link) != 0)
                    return 2;
            }
            return 0;
        });
        QCOMPARE(holding, 0);
        const QString heldFile = held.path() + QStringLiteral("/held");
        QCOMPARE(testfiles::statusOf(heldFile)->st_nlink, nlink_t(kNames + 1));
        QCOMPARE(testfiles::statusOf(heldFile)->st_uid, kOtherUser);

        qputenv("TMPDIR", folder);
        QCOMPARE(Module1::RunCapturedCommand(QStringLiteral("echo runs")), QByteArray("runs\n"));
        RecordingTarget runsOn;
        runInLoop(QStringLiteral("sleep 0.2; echo runs on"), runsOn);
        QVERIFY(runsOn.shownAsItCame);
        QCOMPARE(runsOn.text, QByteArray("runs on\n"));
        {
            const NamedFilesOnly named;
            QVERIFY_THROWS_EXCEPTION(platform::Error, Module1::RunCapturedCommand(QStringLiteral("echo runs")));
        }
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        QCOMPARE(testfiles::statusOf(heldFile)->st_nlink, nlink_t(kNames + 1));
    }

    void outputPastTheBudgetEndsWithTheNotice_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qsizetype>("budget");
        QTest::addColumn<bool>("runsOn");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<qint64>("leftOut");
        const QByteArray seq = seqOutput(1000);
        const QByteArray kept = keptWithin(seq, 1000);
        QTest::newRow("ends at once") << "seq 1 1000" << qsizetype(1000) << false << kept
                                      << qint64(seq.size() - kept.size());
        QTest::newRow("runs on") << "sleep 0.1; seq 1 1000" << qsizetype(1000) << true << kept
                                 << qint64(seq.size() - kept.size());
        QTest::newRow("cut inside a line") << "seq 1 1000" << qsizetype(1002) << false << keptWithin(seq, 1002)
                                           << qint64(seq.size() - keptWithin(seq, 1002).size());
        QTest::newRow("japanese cut whole") << "printf '日本語日本語'" << qsizetype(10) << false
                                            << QByteArray("日本語") << qint64(9);
        // 2000 invalid bytes each become three; 333 fit, 1667 bytes are left out.
        QByteArray replaced;
        for (int i = 0; i < 333; ++i)
            replaced += "\xEF\xBF\xBD";
        QTest::newRow("invalid bytes") << "head -c 2000 /dev/zero | tr '\\0' '\\377'" << qsizetype(999) << false
                                       << replaced << qint64(1667);
        QTest::newRow("invalid bytes, runs on") << "sleep 0.1; head -c 2000 /dev/zero | tr '\\0' '\\377'"
                                                << qsizetype(999) << true << replaced << qint64(1667);
    }
    void outputPastTheBudgetEndsWithTheNotice()
    {
        QFETCH(QString, line);
        QFETCH(qsizetype, budget);
        QFETCH(bool, runsOn);
        QFETCH(QByteArray, kept);
        QFETCH(qint64, leftOut);
        RecordingTarget target;
        runInLoop(line, target, {.budget = budget});
        QCOMPARE(target.shownAsItCame, runsOn);
        const QByteArray notice = runner::OverBudgetNotice(leftOut).toUtf8() + '\n';
        QCOMPARE(target.text, kept + (kept.isEmpty() || kept.endsWith('\n') ? "" : "\n") + notice);
        // The notice is the program's: it comes apart from the output.
        QCOMPARE(target.notices, notice);
    }

    void finalTextEqualsAWholeRead_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<bool>("toStandardError");
        QTest::newRow("ascii") << QByteArrayList{"one\n", "two\nthr", "ee\n"} << false;
        QTest::newRow("japanese split across reads") << QByteArrayList{"日\xE6\x9C", "\xAC語\n"} << false;
        QTest::newRow("emoji split three ways") << QByteArrayList{"\xF0", "\x9F\x98", "\x80!"} << false;
        QTest::newRow("invalid bytes") << QByteArrayList{"a\xFF", "\xFE" "b\xE6\x97", "x\xC0"} << false;
        QTest::newRow("CR LF split") << QByteArrayList{"a\r", "\nb\r\n"} << false;
        QTest::newRow("byte-order mark split") << QByteArrayList{"\xEF\xBB", "\xBFtext"} << false;
        QTest::newRow("empty") << QByteArrayList{} << false;
        QTest::newRow("stderr only") << QByteArrayList{"err", "or\n"} << true;
    }
    void finalTextEqualsAWholeRead()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(bool, toStandardError);
        RecordingTarget target;
        runInLoop(printInPieces(pieces, toStandardError), target);
        QVERIFY(target.shownAsItCame);
        QVERIFY(target.ended);
        QCOMPARE(target.text, codec::toValidUtf8(pieces.join()));
    }

    void endedEarlyPastTheBudget()
    {
        RecordingTarget target;
        runInLoop(QStringLiteral("yes"), target, {.budget = 1000}, 300);
        // 166 lines and a "y" fit; the notice follows on a line of its own.
        const QByteArray kept = keptWithin(QByteArray("y\n").repeated(1000), 1000);
        QCOMPARE(kept, QByteArray("y\n").repeated(166) + 'y');
        QVERIFY(target.text.startsWith(kept + '\n' + runner::OverBudgetNotice(1).toUtf8().first(20)));
        QVERIFY2(target.text.endsWith(" バイトは表示しません\n"), target.text.right(100).constData());
    }

    void referenceInTemporaryPathIsNotExpanded()
    {
        qputenv("QV_PART", "elsewhere");
        // The command text itself uses %ComSpec%, so percent references in it are expanded. If
        // that reached the path too, the output would go to "aelsewhereb", a folder that does not
        // exist.
        const QString odd = m_tmp->filePath(QStringLiteral("a%QV_PART%b"));
        QVERIFY(QDir().mkpath(odd));
        qputenv("TMPDIR", QFile::encodeName(odd));
        QCOMPARE(Module1::RunCapturedCommand(QStringLiteral("echo ok")), QByteArray("ok\n"));
        QVERIFY(QDir(odd).isEmpty());
        QDir(odd).removeRecursively();
    }

    void symlinkSwapByAnotherUserChangesNothing()
    {
        // A temporary folder anyone can write, without the sticky bit, and a
        // file of root's that another user would like root to write into; the
        // capture file has a name there, as where the file system can make
        // none without.
        const NamedFilesOnly named;
        const QByteArray base = "/tmp/qv-swap-" + QByteArray::number(::getpid());
        const QString shared = QString::fromLatin1(base + "/shared");
        const QString victim = QString::fromLatin1(base + "/kept/victim");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(QString::fromLatin1(base + "/kept")));
        QVERIFY(testfiles::setMode(QString::fromLatin1(base), 0755) && testfiles::setMode(shared, 0777));
        QVERIFY(testfiles::writeFile(victim, "untouched\n") && testfiles::setMode(victim, 0644));
        qputenv("TMPDIR", QFile::encodeName(shared));

        // The other user replaces every capture file it sees by a symlink to the victim.
        const QByteArray sharedPath = QFile::encodeName(shared);
        const QByteArray victimPath = QFile::encodeName(victim);
        const pid_t swapper = startShellAsOtherUser(
            "while :; do for f in \"$0\"/rad*.tmp; do [ -f \"$f\" ] && [ ! -L \"$f\" ] "
            "&& rm -f \"$f\" && ln -s \"$1\" \"$f\"; done; done",
            {sharedPath.constData(), victimPath.constData()});
        QVERIFY(swapper > 0);
        QByteArrayList outputs;
        for (int i = 0; i < 5; ++i)
            outputs << Module1::RunCapturedCommand(QStringLiteral("sleep 0.3; echo secret%1").arg(i));
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
        const QByteArray victimAfter = testfiles::readFile(victim);
        QDir(QString::fromLatin1(base)).removeRecursively();
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));

        QCOMPARE(victimAfter, QByteArray("untouched\n"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(outputs.at(i), "secret" + QByteArray::number(i) + '\n');
    }

    // Another user renames the capture file, which has a name here, while the
    // command runs, in a temporary folder that lets them (no sticky bit); they cannot read it,
    // and it keeps no output once the command is over.
    void renamedCaptureFileKeepsNoOutput_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("small") << "sleep 0.3; echo secret" << QByteArray("secret\n");
        QTest::newRow("large") << "sleep 0.3; head -c 3000000 /dev/zero | tr '\\0' s; echo" << QByteArray(3000000, 's') + '\n';
    }
    void renamedCaptureFileKeepsNoOutput()
    {
        QFETCH(QString, line);
        QFETCH(QByteArray, expected);
        const NamedFilesOnly named;
        const QByteArray base = "/tmp/qv-rename-" + QByteArray::number(::getpid());
        const QString shared = QString::fromLatin1(base + "/shared");
        const QString moved = shared + QStringLiteral("/moved");
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(testfiles::setMode(QString::fromLatin1(base), 0755) && testfiles::setMode(shared, 0777));
        qputenv("TMPDIR", QFile::encodeName(shared));
        const QByteArray sharedPath = QFile::encodeName(shared);
        const QByteArray movedPath = QFile::encodeName(moved);
        const pid_t mover = startShellAsOtherUser(
            "while :; do for f in \"$0\"/rad*.tmp; do [ -f \"$f\" ] && mv \"$f\" \"$1\" && exit 0; done; done",
            {sharedPath.constData(), movedPath.constData()});
        QVERIFY(mover > 0);
        RecordingTarget target;
        runInLoop(line, target);
        const QByteArray output = target.text;
        int moverStatus = 0;
        const bool moverEnded = QTest::qWaitFor([&] { return ::waitpid(mover, &moverStatus, WNOHANG) == mover; }, 5000);
        if (!moverEnded) {
            ::kill(mover, SIGKILL);
            ::waitpid(mover, nullptr, 0);
        }
        QVERIFY(moverEnded);
        QVERIFY(WIFEXITED(moverStatus));
        QCOMPARE(WEXITSTATUS(moverStatus), 0);
        QCOMPARE(output, expected);
        QVERIFY(QFile::exists(moved));
        QTRY_COMPARE(testfiles::statusOf(moved)->st_size, 0);
        QTRY_COMPARE(testfiles::statusOf(moved)->st_blocks, 0);
        QDir(QString::fromLatin1(base)).removeRecursively();
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    }

    // Esc while the window is behind: the pane holds less than the budget,
    // and the notice says the output was cut by Esc, not by the budget.
    void escWhileTheWindowLagsTellsWhy()
    {
        LaggingTarget target(50);
        const qsizetype budget = qsizetype(32) << 20;
        runInLoop(QStringLiteral("head -c 100000000 /dev/zero; sleep 100"), target, {.budget = budget}, 600);
        // The NUL bytes hold no line break: the first one starts the notice.
        const qsizetype shown = target.text.indexOf('\n');
        QVERIFY(shown > 0 && shown < budget);
        QCOMPARE(target.text.mid(shown + 1), runner::EndedEarlyNotice(100000000 - shown).toUtf8() + '\n');
    }

    // Output written faster than a lagging window takes it is read ahead into
    // the budget rather than left waiting in the file: a temporary folder of
    // 44 MiB, well within the 64 MB the capture may take, never fills, and
    // the output is whole up to the budget.
    void laggingWindowLeavesLittleOnDisk_data()
    {
        QTest::addColumn<QString>("piece"); // prints 1,000,000 bytes, 150 times over
        QTest::addColumn<QByteArray>("pattern");
        QTest::newRow("one line of letters") << "head -c 1000000 /dev/zero | tr '\\0' a" << QByteArray("a");
        QTest::newRow("short lines") << "yes abc | head -c 1000000" << QByteArray("abc\n");
    }
    void laggingWindowLeavesLittleOnDisk()
    {
        QFETCH(QString, piece);
        QFETCH(QByteArray, pattern);
        ScratchFileSystem small(m_tmp->filePath(QStringLiteral("small")), "44m");
        QVERIFY2(small.isMounted(), qPrintable(small.error()));
        qputenv("TMPDIR", QFile::encodeName(small.path()));
        LaggingTarget target(5);
        const qsizetype budget = qsizetype(64) << 20;
        // The command runs at the drain's pace, not the machine's: before each
        // piece it waits while the folder holds more than 24 MiB, for 30 s in
        // all at most, so a drain that reads nothing ahead still fills it.
        const QString line = QStringLiteral("i=0; w=0; while [ $i -lt 150 ]; do "
                                            "while [ $w -lt 3000 ] && [ $(du -sk \"$TMPDIR\" | cut -f1) -gt 24576 ]; "
                                            "do sleep 0.01; w=$((w+1)); done; %1; i=$((i+1)); done")
                                 .arg(piece);
        runInLoop(line, target, {.budget = budget});
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        const QByteArray kept = keptWithin(pattern.repeated(budget / pattern.size()), budget);
        const QByteArray tail = (kept.endsWith('\n') ? "" : "\n") + runner::OverBudgetNotice(150000000 - kept.size()).toUtf8() + '\n';
        QVERIFY2(target.text.endsWith(tail), target.text.right(300).constData());
        QCOMPARE(target.text.size(), kept.size() + tail.size());
        QVERIFY(target.text.first(kept.size()) == kept);
    }

    // Quick commands are handed on whole, those that run on as they come;
    // both tell how they ended. Esc is the command's stop(), here some time
    // after the output began to show as it comes.
    void outputEndTellsHowTheCommandEnded_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<bool>("runsOn");
        QTest::addColumn<screen::OutputEnd>("end");
        QTest::newRow("status 0") << "true" << -1 << false << screen::OutputEnd{};
        QTest::newRow("status 3") << "exit 3" << -1 << false << screen::OutputEnd{.exitStatus = 3};
        QTest::newRow("status 3, ran on") << "sleep 0.1; exit 3" << -1 << true << screen::OutputEnd{.exitStatus = 3};
        QTest::newRow("status past the signals") << "exit 200" << -1 << false << screen::OutputEnd{.exitStatus = 200};
        QTest::newRow("the interpreter's signal") << "kill -TERM $$" << -1 << false
                                                  << screen::OutputEnd{.signal = SIGTERM};
        QTest::newRow("a command's signal") << "sh -c 'kill -9 $$'" << -1 << false
                                            << screen::OutputEnd{.signal = SIGKILL};
        QTest::newRow("a signal, ran on") << "sleep 0.1; kill -INT $$" << -1 << true
                                          << screen::OutputEnd{.signal = SIGINT};
        QTest::newRow("Esc") << "sleep 100" << 100 << true << screen::OutputEnd{.endedEarly = true};
        QTest::newRow("Esc, ignored by the command") << "trap '' TERM; while :; do sleep 0.05; done" << 100 << true
                                                     << screen::OutputEnd{.endedEarly = true};
    }
    void outputEndTellsHowTheCommandEnded()
    {
        QFETCH(QString, line);
        QFETCH(int, cancelAfter);
        QFETCH(bool, runsOn);
        QFETCH(screen::OutputEnd, end);
        RecordingTarget target;
        const Module1::CaptureOptions options;
        runInLoop(line, target, options, cancelAfter < 0 ? -1 : options.quietMilliseconds + cancelAfter);
        QCOMPARE(target.shownAsItCame, runsOn);
        QCOMPARE(target.ended, runsOn);
        QCOMPARE(target.end.endedEarly, end.endedEarly);
        QCOMPARE(target.end.exitStatus, end.exitStatus);
        QCOMPARE(target.end.signal, end.signal);
    }

    // Starting returns while the command runs; a stop after its end does nothing.
    void stopAfterTheEndDoesNothing()
    {
        RecordingTarget target;
        const std::unique_ptr<runner::RunningCommand> command =
            Module1::RunCapturedCommand(QStringLiteral("echo hi"), target);
        QVERIFY(command->isRunning());
        QVERIFY(!target.ended && target.text.isEmpty());
        QSignalSpy finished(command.get(), &runner::RunningCommand::finished);
        QVERIFY(finished.wait(60000));
        command->stop();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(target.text, QByteArray("hi\n"));
        QVERIFY(!target.end.endedEarly);
    }

    // A command that goes while it runs (its window closes) ends its session
    // and leaves no capture file; the target is not told.
    void goingWhileRunningEndsTheSession()
    {
        RecordingTarget target;
        auto command = Module1::RunCapturedCommand(QStringLiteral("echo $$; sleep 1000 & sleep 1000"), target);
        QTRY_VERIFY_WITH_TIMEOUT(target.text.endsWith('\n'), 60000);
        const pid_t session = target.text.trimmed().toInt();
        QVERIFY(session > 0);
        command.reset();
        QVERIFY(!target.ended);
        QTRY_VERIFY(::kill(-session, 0) != 0 && errno == ESRCH);
        QVERIFY(QDir(m_tmp->path()).entryList(QDir::Files).isEmpty());
    }
};

// Creates a QCoreApplication, which gives the timers and waits their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestRunner)
#include "tst_runner.moc"
