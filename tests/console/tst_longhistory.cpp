// The long history behind Ctrl+R: its file across starts, and the search
// over it; Ctrl+W's word before the caret.
#include "console/historysearch.h"
#include "console/longhistory.h"
#include "console/wordrubout.h"
#include "otheruser.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("echo line %1").arg(i);
    return lines;
}

// The entries of a history file as a save writes it: each after a line of
// its time ("#" and milliseconds), the times never going back; but for the
// first untimed ones, lines of an older file that had no times. Nothing when
// the file is not so.
std::optional<QStringList> stampedEntries(const QByteArray &file, int untimed = 0)
{
    // A save ends each entry with a line break, so a file that is not empty and lacks the last one
    // does not count as whole.
    if (!file.isEmpty() && !file.endsWith('\n'))
        return std::nullopt;
    // The last line break is cut off first, as split() would otherwise add an empty line after it.
    // An empty file is handled apart because splitting it gives one empty line, not none.
    const QList<QByteArray> lines = file.isEmpty() ? QList<QByteArray>() : file.chopped(1).split('\n');
    QStringList entries;
    qint64 last = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The entries taken so far decide how the next line is read: the first untimed lines are
        // entries as they stand, and after them lines go in pairs. With untimed 1,
        // "old\n#5\nfirst\n" gives "old" and "first".
        if (entries.size() >= untimed) {
            bool isNumber = false;
            // isNumber stays false for a line that does not start with "#", so the check below
            // turns it down as well as a "#" without a number.
            const qint64 time = lines[i].startsWith('#') ? lines[i].mid(1).toLongLong(&isNumber) : 0;
            // The ++i comes last, so it steps from the time to its entry only once the time is
            // accepted; a time with no line after it fails here. Equal times pass, since two
            // entries can fall in the same millisecond.
            if (!isNumber || time < last || ++i == lines.size())
                return std::nullopt;
            last = time;
        }
        entries.append(QString::fromUtf8(lines[i]));
    }
    return entries;
}

// The helper program that stands for one window. It is started with the history's path and one
// line to enter, prints "added" once the line is in, waits for "go" on its standard input, then
// prints one more line, expected to be 0, and ends.
QString historyChildPath()
{
    return QStringLiteral(QUORVEL_HISTORY_CHILD);
}

} // namespace

// Drives LongHistory, HistorySearch and WordRubOutStart without any window. The history tests
// share one pattern: put a file in a fresh temporary folder or leave it absent, load, add, save,
// then judge the result both through a second LongHistory, which stands for the next start, and
// through the bytes and modes on disk. A save() that gives 0 has succeeded. The search and Ctrl+W
// tests work on plain values and touch no file.
class TestLongHistory : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;

    // Valid only between init() and cleanup(), while m_dir holds a folder. Nothing creates
    // data/quorvel beforehand, so a test that puts its own file there has to make the folder
    // first.
    QString path() const { return m_dir->filePath(QStringLiteral("data/quorvel/history")); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees a
    // history left by another.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    // {home} stands for the home folder, which is known only when the test runs.
    void pathFollowsTheDataHome_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/srv/data") << "/srv/data/quorvel/history";
        QTest::newRow("unset") << QByteArray() << "{home}/.local/share/quorvel/history";
        QTest::newRow("relative is ignored") << QByteArray("data") << "{home}/.local/share/quorvel/history";
    }
    void pathFollowsTheDataHome()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, expected);
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        // The "unset" row holds a default QByteArray, which is null, and that is what tells a
        // missing variable from one with a value.
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        // The result goes into a local so that the variable is written again before QCOMPARE,
        // which returns from the function at once when it fails.
        const QString path = console::LongHistory::DefaultPath();
        qputenv("XDG_DATA_HOME", old);
        QCOMPARE(path, expected.replace(QStringLiteral("{home}"), QDir::homePath()));
    }

    // More lines than the box's list keeps, read back by the next start.
    void keptAcrossStarts()
    {
        {
            // Neither the file nor its folder exists yet: load() has to cope with that, and save()
            // has to create both. The braces end this history's life before the next one opens the
            // file.
            console::LongHistory history(path());
            history.load();
            for (const QString &line : numbered(15))
                history.add(line);
            QCOMPARE(history.save(), 0);
        }
        console::LongHistory next(path());
        next.load();
        QCOMPARE(next.lines(), numbered(15));
        QCOMPARE(stampedEntries(testfiles::readFile(path())), numbered(15));
        // The mask 07777 drops the file type from st_mode and keeps the permission bits, including
        // set-id and sticky, so that the comparison is exact.
        QCOMPARE(testfiles::statusOf(path())->st_mode & 07777, mode_t(0600));
        QCOMPARE(testfiles::statusOf(QFileInfo(path()).path())->st_mode & 07777, mode_t(0700));
    }

    void keepsTheNewestDistinctLines_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("kept");
        const QStringList many = numbered(1005);
        QTest::newRow("1,005 lines") << many << many.mid(5);
        QTest::newRow("an older equal line leaves")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}
            << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        QTest::newRow("blank lines are not kept")
            << QStringList{QStringLiteral("a"), QString(), QStringLiteral("  ")} << QStringList{QStringLiteral("a")};
        QTest::newRow("a line break is a blank")
            << QStringList{QStringLiteral("echo a\necho b")} << QStringList{QStringLiteral("echo a echo b")};
    }
    void keepsTheNewestDistinctLines()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, kept);
        // There is no load() here, so the list holds just what the row adds. It is compared before
        // the save and again after reading back, which shows whether a fault lies in add() or in
        // the file.
        console::LongHistory history(path());
        for (const QString &line : added)
            history.add(line);
        QCOMPARE(history.lines(), kept);
        QCOMPARE(history.save(), 0);
        console::LongHistory next(path());
        next.load();
        QCOMPARE(next.lines(), kept);
    }

    // Two windows open at once: each save keeps what the other saved, and
    // the lines stand in the order they were entered, whichever window
    // closes first.
    void twoWindowsKeepBothSessions_data()
    {
        QTest::addColumn<bool>("firstSavesFirst");
        QTest::newRow("the first to type closes first") << true;
        QTest::newRow("the first to type closes last") << false;
    }
    void twoWindowsKeepBothSessions()
    {
        QFETCH(bool, firstSavesFirst);
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        // A file without times, as an older one would be. "shared" is entered again below, so its
        // old place goes and "old" is the one entry left without a time, hence the 1 given to
        // stampedEntries().
        QVERIFY(testfiles::writeFile(path(), "old\nshared\n"));
        console::LongHistory first(path());
        // Both load before either adds, so neither has the other's line in memory. The later save
        // can keep it only by taking in what the file holds by then.
        console::LongHistory second(path());
        first.load();
        second.load();
        first.add(QStringLiteral("first"));
        second.add(QStringLiteral("second"));
        second.add(QStringLiteral("shared"));
        QCOMPARE(firstSavesFirst ? first.save() : second.save(), 0);
        // When the second window has saved first, "second" is already in the file, yet "first" has
        // to go in before it. Appending at the end would give the wrong order; the times of entry
        // give the right one.
        QCOMPARE(firstSavesFirst ? second.save() : first.save(), 0);
        const QStringList expected{QStringLiteral("old"), QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("shared")};
        QCOMPARE(stampedEntries(testfiles::readFile(path()), 1), expected);
        console::LongHistory next(path());
        next.load();
        QCOMPARE(next.lines(), expected);
    }

    // Windows that close at the same moment (a logout, kill -TERM of them
    // all): every line of each stays, in the order they were entered. Each
    // round starts the windows one after another, each entering its line
    // once the one before has, then lets them all save at once. A long
    // history makes each save take a while, so that the saves overlap.
    void windowsClosingTogetherKeepEveryLine()
    {
        constexpr int kWindows = 6;
        constexpr int kRounds = 5;
        QStringList expected;
        QByteArray seeded;
        // With the 30 lines of all rounds (6 windows times 5) this makes 930, below the 1,000 that
        // are kept, so a missing line means a lost one. At 20,001 bytes each, the 900 lines come
        // to about 18 MB.
        for (int i = 0; i < 900; ++i) {
            expected.append(QStringLiteral("echo %1 ").arg(i).leftJustified(20000, u'x'));
            seeded += expected.last().toUtf8() + '\n';
        }
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        QVERIFY(testfiles::writeFile(path(), seeded));
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::unique_ptr<QProcess>> windows;
            for (int w = 0; w < kWindows; ++w) {
                const QString line = QStringLiteral("echo round %1 window %2").arg(round).arg(w);
                expected.append(line);
                // QProcess can be neither copied nor moved, so the vector holds pointers. The
                // reference is used only until the next emplace_back, which may move the vector's
                // elements. If a check fails, destroying the vector also ends the processes still
                // running.
                auto &window = windows.emplace_back(std::make_unique<QProcess>());
                window->start(historyChildPath(), {path(), line});
                QVERIFY(window->waitForStarted());
                QByteArray said;
                // Output may come in pieces, so it is gathered until the whole word is there.
                // After 30 seconds of silence, or when the process ends, the loop stops and the
                // comparison below fails instead of hanging.
                while (!said.contains("added\n") && window->waitForReadyRead(30000))
                    said += window->readAllStandardOutput();
                QCOMPARE(said, QByteArray("added\n"));
            }
            // Each write is sent before any window is waited for.
            for (auto &window : windows)
                window->write("go\n");
            // QProcess buffers what write() is given, and no event loop runs here to pass it on;
            // this wait does so. Waiting for the first window to finish before this loop would let
            // the saves run one by one.
            for (auto &window : windows)
                QVERIFY(window->waitForBytesWritten(30000));
            for (auto &window : windows) {
                QVERIFY(window->waitForFinished(60000));
                // "added" was read out earlier, so only the result of the save is left.
                QCOMPARE(window->readAllStandardOutput(), QByteArray("0\n"));
            }
            // The list grows with the rounds, so lines of earlier rounds must survive too. The 900
            // seeded lines never get a time.
            QCOMPARE(stampedEntries(testfiles::readFile(path()), 900), expected);
        }
    }

    void readsAnOddFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no last line break") << QByteArray("a\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("empty lines") << QByteArray("\n\na\n\n") << QStringList{QStringLiteral("a")};
        // The later "a" counts and the earlier one goes, the same rule as for lines added by hand.
        QTest::newRow("repeated lines") << QByteArray("a\nb\na\n") << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        // The byte 0xFF cannot occur in UTF-8. It is read as the replacement character, and the
        // rest of the line is kept.
        QTest::newRow("invalid UTF-8") << QByteArray("a\xff\n") << QStringList{QStringLiteral("a\uFFFD")};
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("times") << QByteArray("#100\na\n#200\nb\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // The line after a time is taken as it is, even if it looks like a time itself. Otherwise
        // an entry typed as "#200" would be lost on reading back.
        QTest::newRow("a line after a time is an entry") << QByteArray("#100\n#200\n") << QStringList{QStringLiteral("#200")};
        QTest::newRow("a time at the end") << QByteArray("a\n#300\n") << QStringList{QStringLiteral("a")};
        // A time belongs to the one line after it: "b" has 100, while "a" and "c" have none and
        // are still entries.
        QTest::newRow("times and lines without") << QByteArray("a\n#100\nb\nc\n") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // Only "#" followed by nothing but a number is a time, so "#12x" is an entry.
        QTest::newRow("a comment is a line") << QByteArray("# note\n#12x\n") << QStringList{QStringLiteral("# note"), QStringLiteral("#12x")};
    }
    void readsAnOddFile()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        QVERIFY(testfiles::writeFile(path(), content));
        console::LongHistory history(path());
        history.load();
        QTEST(history.lines(), "lines");
    }

    // The file never grows past what the next start reads: the oldest lines
    // go first, and the newest stays.
    void staysWithinWhatIsRead_data()
    {
        QTest::addColumn<int>("seeded");     // lines in the file at the start
        QTest::addColumn<int>("seededBytes"); // each
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("addedBytes");
        // With their line breaks the seeded lines take 670 × 100,001 = 67,000,670 bytes, and the
        // five new ones add 640,005 more, which has to pass the limit. At 675 lines the limit of
        // 1,000 plays no part, so only the size can push lines out.
        QTest::newRow("670 lines of 100 KB, five of 128 KB added") << 670 << 100000 << 5 << 128000;
        // The line and its break fill the file to exactly the limit, so even ten more characters
        // cannot fit beside it. The one old line has to go, and the new one is left alone.
        QTest::newRow("one line added to a file at the limit") << 1 << int(console::kLargestHistoryFile - 1) << 1 << 10;
    }
    void staysWithinWhatIsRead()
    {
        QFETCH(int, seeded);
        QFETCH(int, seededBytes);
        QFETCH(int, added);
        QFETCH(int, addedBytes);
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        QStringList lines;
        QByteArray file;
        for (int i = 0; i < seeded; ++i) {
            // The number in front keeps the lines distinct, and the "n" padding of the added lines
            // keeps them from equalling a seeded one. All of it is ASCII, so characters and bytes
            // count the same.
            const QByteArray line = QByteArray::number(i).leftJustified(seededBytes, 'o');
            lines.append(QString::fromLatin1(line));
            file += line + '\n';
        }
        // Guards the row itself: a seeded file over the limit would not test what a save does.
        QVERIFY(file.size() <= console::kLargestHistoryFile);
        QVERIFY(testfiles::writeFile(path(), file));
        // Frees tens of megabytes that are no longer needed; the lines list serves the
        // comparisons.
        file.clear();
        {
            console::LongHistory history(path());
            history.load();
            QCOMPARE(history.lines().size(), seeded);
            for (int i = 0; i < added; ++i) {
                const QString line = QString::number(i).leftJustified(addedBytes, u'n');
                lines.append(line);
                history.add(line);
            }
            QCOMPARE(history.save(), 0);
        }
        QVERIFY(testfiles::statusOf(path())->st_size <= console::kLargestHistoryFile);
        console::LongHistory next(path());
        next.load();
        // The newest lines, in order, as many as fit.
        QVERIFY(!next.lines().isEmpty() && next.lines().size() < lines.size());
        // The check above makes sure that something was dropped, as this one would also hold if
        // everything had stayed. If 670 of 675 lines remain, they must equal mid(5): no gap in the
        // middle and no change of order.
        QCOMPARE(next.lines(), lines.mid(lines.size() - next.lines().size()));
        QCOMPARE(next.lines().last(), lines.last());
        // And the next save still works.
        next.add(QStringLiteral("echo after"));
        QCOMPARE(next.save(), 0);
    }

    // Whatever mode an older file or folder had, a save leaves the history
    // readable by its owner alone, before the new lines are in it.
    void saveMakesItPrivate_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::newRow("0644 in 0755") << 0644 << 0755;
        QTest::newRow("0640 in 0750") << 0640 << 0750;
        QTest::newRow("0604 in 0711") << 0604 << 0711;
        // The owner may not write to this file, yet the save must succeed and leave it at 0600.
        QTest::newRow("0444 in 0700") << 0444 << 0700;
        // The file is private already, so this row shows that the folder is put right regardless
        // of the file.
        QTest::newRow("0600 in 0755") << 0600 << 0755;
    }
    void saveMakesItPrivate()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        const QString folder = QFileInfo(path()).path();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(testfiles::writeFile(path(), "old\n"));
        QVERIFY(testfiles::setMode(path(), mode_t(fileMode)));
        QVERIFY(testfiles::setMode(folder, mode_t(folderMode)));
        console::LongHistory history(path());
        history.load();
        QCOMPARE(history.lines(), QStringList{QStringLiteral("old")});
        history.add(QStringLiteral("export TOKEN=secret"));
        QCOMPARE(history.save(), 0);
        QCOMPARE(testfiles::statusOf(path())->st_mode & 07777, mode_t(0600));
        QCOMPARE(testfiles::statusOf(folder)->st_mode & 07777, mode_t(0700));
        QCOMPARE(stampedEntries(testfiles::readFile(path()), 1), (QStringList{QStringLiteral("old"), QStringLiteral("export TOKEN=secret")}));
        // Nobody else reads it now: the other user can reach the folder's
        // parent but not the file.
        QVERIFY(testfiles::setMode(m_dir->path(), 0755) && testfiles::setMode(QFileInfo(folder).path(), 0755));
        const QByteArray file = QFile::encodeName(path());
        // access() goes by the real user id, not the effective one. The function gives 1 if the
        // file can be read, so the expected 0 means that it cannot.
        QCOMPARE(runAsOtherUser([&] { return ::access(file.constData(), R_OK) == 0 ? 1 : 0; }), 0);
    }

    // A history that is not the user's own is neither read nor written: a
    // link to another user's file, their file or folder, a folder others can
    // write, a folder or a FIFO in the file's place stay as they are.
    void leavesWhatIsNotItsOwnFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to another user's file") << "link";
        QTest::newRow("another user's file") << "other's file";
        QTest::newRow("another user's folder") << "other's folder";
        QTest::newRow("folder open to others") << "open folder";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a fifo") << "fifo";
    }
    void leavesWhatIsNotItsOwnFile()
    {
        QFETCH(QString, kind);
        const QString folder = QFileInfo(path()).path();
        const QString target = m_dir->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(testfiles::writeFile(target, "planted\n"));
        // Everyone may read and write the target, so an empty history below comes from a refusal
        // and not from missing permission.
        QVERIFY(testfiles::setMode(target, 0666));
        // Giving a file to another user takes root's rights on Linux; without them chown() fails,
        // and with it the row.
        const auto giveAway = [](const QString &file) {
            return ::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherGroup) == 0;
        };
        if (kind == QLatin1String("link")) {
            // Only the target changes hands. The link made next belongs to the user running the
            // test, so the owner of the link alone must not settle the matter.
            QVERIFY(giveAway(target));
            QVERIFY(QFile::link(target, path()));
        } else if (kind == QLatin1String("other's file")) {
            QVERIFY(QFile::rename(target, path()));
            QVERIFY(QFile::link(path(), target)); // the check below reads the same file
            QVERIFY(giveAway(path()));
        } else if (kind == QLatin1String("other's folder")) {
            QVERIFY(QFile::copy(target, path()));
            QVERIFY(QFile::remove(target) && QFile::link(path(), target));
            // The file inside still belongs to the user running the test; only the folder is
            // another's. A check of the file alone would let this row through.
            QVERIFY(giveAway(folder));
        } else if (kind == QLatin1String("open folder")) {
            QVERIFY(QFile::copy(target, path()));
            QVERIFY(QFile::remove(target) && QFile::link(path(), target));
            // File and folder both belong to the user running the test here. What must stop the
            // history is that others could replace the file in a folder they can write.
            QVERIFY(testfiles::setMode(folder, 0777));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path()));
        } else {
            // The mode is private and the owner is right, so only the file's type is odd. Nobody
            // writes to the FIFO, so an ordinary blocking open for reading would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        }
        console::LongHistory history(path());
        history.load();
        QCOMPARE(history.lines(), QStringList());
        history.add(QStringLiteral("secret"));
        QVERIFY(history.save() != 0);
        // In the first four rows target leads to the very file in the history's place, directly or
        // through the link set up above. In the last two it is a separate file that must simply
        // stay as it was.
        QCOMPARE(testfiles::readFile(target), QByteArray("planted\n"));
        for (const QString &name : testfiles::entriesOf(folder)) {
            // Looks also at files a failed save may have left beside the history, such as a
            // temporary copy holding the new line. isFile() skips the folder and the FIFO, whose
            // reading could block.
            if (QFileInfo(folder + u'/' + name).isFile())
                QVERIFY2(!testfiles::readFile(folder + u'/' + name).contains("secret"), qPrintable(name));
        }
    }

    // keys: text typed into the search (each row types it whole), "^R" for
    // the next older match; the match that shows after them.
    void searches_data()
    {
        QTest::addColumn<QStringList>("lines"); // oldest first
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("match"); // empty: none
        const QStringList many = numbered(20);
        QTest::newRow("newest match") << many << QStringList{QStringLiteral("line 1")} << "echo line 19";
        QTest::newRow("older") << many << QStringList{QStringLiteral("line 1"), QStringLiteral("^R")} << "echo line 18";
        QTest::newRow("13 entries back")
            << many << QStringList{QStringLiteral("line 8")} << "echo line 8";
        QTest::newRow("no older match stays")
            << many << QStringList{QStringLiteral("line 8"), QStringLiteral("^R")} << "echo line 8";
        // Two ^R lead from 19 to 17. The new query fits 2 and 20, and 20 is the answer only if the
        // search starts over from the newest line and not from 17.
        QTest::newRow("typing narrows to the newest again")
            << many << QStringList{QStringLiteral("line 1"), QStringLiteral("^R"), QStringLiteral("^R"), QStringLiteral("line 2")}
            << "echo line 20";
        QTest::newRow("case ignored") << QStringList{QStringLiteral("Make all"), QStringLiteral("ls")}
                                      << QStringList{QStringLiteral("make")} << "Make all";
        QTest::newRow("no match") << many << QStringList{QStringLiteral("nothing")} << "";
        // An empty text is contained in every line, so this case needs a rule of its own: it
        // matches nothing.
        QTest::newRow("empty query") << many << QStringList{QString()} << "";
        QTest::newRow("empty history") << QStringList() << QStringList{QStringLiteral("a"), QStringLiteral("^R")} << "";
    }
    void searches()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, steps);
        QFETCH(QString, match);
        console::HistorySearch search(lines);
        for (const QString &step : steps) {
            if (step == QLatin1String("^R"))
                search.findOlder();
            else
                search.setQuery(step);
        }
        // The match is compared as well, since it must be empty when there is none, and not the
        // last one found.
        QCOMPARE(search.hasMatch(), !match.isEmpty());
        QCOMPARE(search.match(), match);
    }

    // Ctrl+W: back over blanks, then back to the previous blank.
    void wordBeforeTheCaret_data()
    {
        QTest::addColumn<QString>("line"); // ^ marks the caret
        QTest::addColumn<QString>("after");
        QTest::newRow("last word") << "echo foo bar^" << "echo foo ^";
        QTest::newRow("blanks before the caret") << "echo foo   ^" << "echo ^";
        // Only the part of the word before the caret goes; the "o" after it stays.
        QTest::newRow("inside a word") << "echo fo^o bar" << "echo ^o bar";
        QTest::newRow("slashes are part of the word") << "ls /usr/lo^" << "ls ^";
        QTest::newRow("punctuation too") << "a;b|c^" << "^";
        QTest::newRow("a tab") << "a\tb^" << "a\t^";
        QTest::newRow("at the start") << "^echo" << "^echo";
        // With no word before the blanks, the deletion runs to the start of the line.
        QTest::newRow("only blanks") << "   ^x" << "^x";
        QTest::newRow("empty") << "^" << "^";
    }
    void wordBeforeTheCaret()
    {
        QFETCH(QString, line);
        QFETCH(QString, after);
        // Once the mark is taken out, its index is the caret's position in the real line. For
        // "echo fo^o bar" the caret is 7 and the word starts at 5, so left(5), the mark and mid(7)
        // give "echo ^o bar".
        const qsizetype caret = line.indexOf(u'^');
        line.remove(caret, 1);
        const qsizetype from = console::WordRubOutStart(line, caret);
        QCOMPARE(line.left(from) + u'^' + line.mid(caret), after);
    }
};

QTEST_GUILESS_MAIN(TestLongHistory)
#include "tst_longhistory.moc"
