// The long history behind Ctrl+R: its file across starts, and the search
// over it; Ctrl+W's word before the caret.
#include "console/historysearch.h"
#include "console/longhistory.h"
#include "console/wordrubout.h"
#include "otheruser.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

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

} // namespace

// Each test and data row works on a history file in a temporary folder of its own. A "next start"
// of the program is played by a second LongHistory on the same path, which shares nothing with the
// first but the file.
class TestLongHistory : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;

    // Neither data nor quorvel exists after init(). A test that only saves therefore also checks
    // that save() creates the folders, and a test that plants a file has to make them first.
    QString path() const { return m_dir->filePath(QStringLiteral("data/quorvel/history")); }

private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void pathFollowsTheDataHome_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/srv/data") << "/srv/data/quorvel/history";
        // The null byte array stands for a variable that is not set, and {home} for the home
        // folder, which is known only when the test runs.
        QTest::newRow("unset") << QByteArray() << "{home}/.local/share/quorvel/history";
        QTest::newRow("relative is ignored") << QByteArray("data") << "{home}/.local/share/quorvel/history";
    }
    void pathFollowsTheDataHome()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, expected);
        // Read the path between setting and restoring the variable, and compare only after that: a
        // failing comparison returns early and would leave the changed value to later tests.
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        const QString path = console::LongHistory::DefaultPath();
        qputenv("XDG_DATA_HOME", old);
        QCOMPARE(path, expected.replace(QStringLiteral("{home}"), QDir::homePath()));
    }

    // More lines than the box's list keeps, read back by the next start.
    void keptAcrossStarts()
    {
        {
            // The first history is gone at the end of this block, so what the next one shows can
            // only come from the file.
            console::LongHistory history(path());
            history.load();
            for (const QString &line : numbered(15))
                history.add(line);
            QCOMPARE(history.save(), 0);
        }
        console::LongHistory next(path());
        next.load();
        QCOMPARE(next.lines(), numbered(15));
        // The file holds one line per entry, oldest first, each ended by a line feed, the last one
        // too.
        QCOMPARE(testfiles::readFile(path()), numbered(15).join(u'\n').toUtf8() + '\n');
        // A history can hold whatever was typed, so file and folder are open to their owner alone.
        // The mask drops the file type bits that st_mode carries as well.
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
        // The file has one entry per line, so a line break kept inside an entry would make two of
        // it at the next load.
        QTest::newRow("a line break is a blank")
            << QStringList{QStringLiteral("echo a\necho b")} << QStringList{QStringLiteral("echo a echo b")};
    }
    void keepsTheNewestDistinctLines()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, kept);
        console::LongHistory history(path());
        for (const QString &line : added)
            history.add(line);
        // The same list is expected before saving and after loading, so the rules hold in memory
        // already and the file changes nothing about them.
        QCOMPARE(history.lines(), kept);
        QCOMPARE(history.save(), 0);
        console::LongHistory next(path());
        next.load();
        QCOMPARE(next.lines(), kept);
    }

    // Two windows open at once: each save keeps what the other saved.
    void twoWindowsKeepBothSessions()
    {
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        QVERIFY(testfiles::writeFile(path(), "old\nshared\n"));
        console::LongHistory first(path());
        console::LongHistory second(path());
        // Both load before either saves, so the second never sees "first" in memory and has to
        // pick it up from the file when it saves.
        first.load();
        second.load();
        first.add(QStringLiteral("first"));
        second.add(QStringLiteral("second"));
        second.add(QStringLiteral("shared"));
        QCOMPARE(first.save(), 0);
        QCOMPARE(second.save(), 0);
        // The first save leaves old, shared, first. The second adds its own second and shared to
        // that, and the older shared gives way to the new one. Writing back only what it had
        // loaded would lose "first".
        QCOMPARE(testfiles::readFile(path()), QByteArray("old\nfirst\nsecond\nshared\n"));
    }

    // What load() makes of a file it did not write itself: CR and empty lines are dropped, a last
    // line without a break still counts, and of repeated lines the newest stays. A byte that is
    // not UTF-8 becomes U+FFFD and does not cost the rest of the file.
    void readsAnOddFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no last line break") << QByteArray("a\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("empty lines") << QByteArray("\n\na\n\n") << QStringList{QStringLiteral("a")};
        QTest::newRow("repeated lines") << QByteArray("a\nb\na\n") << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        QTest::newRow("invalid UTF-8") << QByteArray("a\xff\n") << QStringList{QStringLiteral("a\uFFFD")};
        QTest::newRow("empty file") << QByteArray() << QStringList();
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
        // Everyone may read and write the target, so a refusal cannot come from its permission
        // bits: the history has to look at who owns what.
        QVERIFY(testfiles::setMode(target, 0666));
        // Giving a file to another user takes root's rights, so the rows that use this fail their
        // check without them.
        const auto giveAway = [](const QString &file) {
            return ::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherGroup) == 0;
        };
        // In each of the first four rows, target and path() lead to the same content, so one read
        // of target at the end shows whether the history wrote to it.
        if (kind == QLatin1String("link")) {
            QVERIFY(giveAway(target));
            QVERIFY(QFile::link(target, path()));
        } else if (kind == QLatin1String("other's file")) {
            QVERIFY(QFile::rename(target, path()));
            QVERIFY(QFile::link(path(), target)); // the check below reads the same file
            QVERIFY(giveAway(path()));
        } else if (kind == QLatin1String("other's folder")) {
            QVERIFY(QFile::copy(target, path()));
            QVERIFY(QFile::remove(target) && QFile::link(path(), target));
            // Only the folder changes hands here. The file in it still belongs to the user and
            // must be refused all the same, because the folder's owner can replace it at will.
            QVERIFY(giveAway(folder));
        } else if (kind == QLatin1String("open folder")) {
            QVERIFY(QFile::copy(target, path()));
            QVERIFY(QFile::remove(target) && QFile::link(path(), target));
            QVERIFY(testfiles::setMode(folder, 0777));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path()));
        } else {
            // Opening a FIFO for reading normally waits until someone opens it for writing, so a
            // load() that simply opened the path would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        }
        console::LongHistory history(path());
        history.load();
        QCOMPARE(history.lines(), QStringList());
        history.add(QStringLiteral("secret"));
        // save() returns 0 on success, so the refusal has to reach the caller instead of the line
        // being lost silently.
        QVERIFY(history.save() != 0);
        QCOMPARE(testfiles::readFile(target), QByteArray("planted\n"));
        // Looks at every file in the folder and not just the history, so a temporary file left by
        // the refused save would be found too. The isFile() test passes over the FIFO, which would
        // block the read, and the folder.
        for (const QString &name : testfiles::entriesOf(folder)) {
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
        QTest::newRow("typing narrows to the newest again")
            << many << QStringList{QStringLiteral("line 1"), QStringLiteral("^R"), QStringLiteral("^R"), QStringLiteral("line 2")}
            << "echo line 20";
        QTest::newRow("case ignored") << QStringList{QStringLiteral("Make all"), QStringLiteral("ls")}
                                      << QStringList{QStringLiteral("make")} << "Make all";
        QTest::newRow("no match") << many << QStringList{QStringLiteral("nothing")} << "";
        // An empty query matches nothing, although every line contains the empty text.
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
        QCOMPARE(search.hasMatch(), !match.isEmpty());
        QCOMPARE(search.match(), match);
    }

    // Ctrl+W: back over blanks, then back to the previous blank.
    void wordBeforeTheCaret_data()
    {
        QTest::addColumn<QString>("line"); // ^ marks the caret
        QTest::addColumn<QString>("after");
        QTest::newRow("last word") << "echo foo bar^" << "echo foo ^";
        // The three blanks go and then foo, up to the blank after echo, which stays.
        QTest::newRow("blanks before the caret") << "echo foo   ^" << "echo ^";
        QTest::newRow("inside a word") << "echo fo^o bar" << "echo ^o bar";
        QTest::newRow("slashes are part of the word") << "ls /usr/lo^" << "ls ^";
        QTest::newRow("punctuation too") << "a;b|c^" << "^";
        // A tab ends a word just as a blank does, and it is kept.
        QTest::newRow("a tab") << "a\tb^" << "a\t^";
        QTest::newRow("at the start") << "^echo" << "^echo";
        // No word comes before the blanks, so the start is 0 and they all go.
        QTest::newRow("only blanks") << "   ^x" << "^x";
        QTest::newRow("empty") << "^" << "^";
    }
    void wordBeforeTheCaret()
    {
        QFETCH(QString, line);
        QFETCH(QString, after);
        // The caret mark is taken out before the call, so its index is the caret's position in the
        // line that remains.
        const qsizetype caret = line.indexOf(u'^');
        line.remove(caret, 1);
        const qsizetype from = console::WordRubOutStart(line, caret);
        // WordRubOutStart() only says where the cut begins; the text between there and the caret
        // is what goes. For "echo fo^o bar" the caret is 7 and the start 5, which leaves "echo "
        // and "o bar".
        QCOMPARE(line.left(from) + u'^' + line.mid(caret), after);
    }
};

// History, search and word lookup work on plain strings and files, so no GUI application is
// needed.
QTEST_GUILESS_MAIN(TestLongHistory)
#include "tst_longhistory.moc"
