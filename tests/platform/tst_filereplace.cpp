/*
 * Checks platform::ReplaceFileContent on real files: what it returns, what the file holds
 * afterwards, and whether the file's identity and its folder stay as they should. Each test row
 * starts in a fresh folder made by init(), with m_path naming the file to replace. A test first
 * puts a file, link or other entry there, calls the function directly or through runAsOtherUser,
 * and then compares the result, an errno value or 0, with the state on disk. Changing owners needs
 * root, so the program has to run as root. The final listing of the folder shows whether a
 * temporary was left behind.
 */
#include "platform/filereplace.h"

#include "heldfile.h"
#include "otheruser.h"
#include "sharedfolder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testfiles::changeOwner;
using testfiles::entriesOf;
using testfiles::readFile;
using testfiles::writeFile;
using testfiles::statusOf;

// The old content has 37 bytes and the new one 4, so a file written in place without being cut to
// length would show 33 old bytes at its end.
const QByteArray kOld = "old content, longer than the new one\n";
const QByteArray kNew = "new\n";

// Sets the umask for the life of the object.
class Umask
{
public:
    // umask() sets the new mask and returns the previous one, which the destructor puts back. The
    // mask belongs to the whole process, so an object should live only around the call it is meant
    // for.
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

} // namespace

// The folder is held in an optional so that it can be built and destroyed around each row instead
// of living as long as the test object.
class TestFileReplace : public QObject
{
    Q_OBJECT

    std::optional<SharedFolder> m_folder;
    // Set anew by init(). Depending on the test, the path becomes a file, a link, a folder or a
    // FIFO, or is left missing.
    QString m_path;

    QString inFolder(const QString &name) const { return m_folder->filePath(name); }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init() before each row and skips the row when a check in here fails, so the
        // tests can use the folder without asking again.
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
        m_path = inFolder(QStringLiteral("file.txt"));
    }
    // Runs after a failed row too, so leftovers cannot change the listing that the next row
    // compares.
    void cleanup() { m_folder.reset(); }

    // Run as root over files of a second user: whatever the case, the file
    // afterwards is the one it was, holding the new content.
    void keepsTheFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("inPlace"); // written into the old file rather than renamed over it
        // A rename puts a new file under the path. That would leave a second hard link with the
        // old content and turn a symbolic link into a plain file, so those rows expect the old
        // file to be written instead.
        QTest::newRow("own file: replaced at once") << QStringLiteral("own") << false;
        QTest::newRow("own file of another group") << QStringLiteral("group") << false;
        QTest::newRow("another user's file") << QStringLiteral("owner") << true;
        QTest::newRow("a second hard link") << QStringLiteral("hardlink") << true;
        QTest::newRow("a symbolic link") << QStringLiteral("symlink") << true;
    }
    void keepsTheFile()
    {
        QFETCH(QString, setup);
        QFETCH(bool, inPlace);
        const auto held = testfiles::holdFile(m_path, setup, kOld);
        QVERIFY(held);
        // Listed after the setup, so links made by it count as expected and only entries added or
        // lost by the replace make a difference.
        const QStringList entries = entriesOf(m_folder->path());

        QCOMPARE(platform::ReplaceFileContent(m_path, kNew, 0600), 0);

        QCOMPARE(readFile(m_path), kNew);
        // Read under held->file as well as under m_path: where the two names differ, a replace
        // that only swapped the entry at m_path would still show the old content here.
        QCOMPARE(readFile(held->file), kNew);
        const QStringList changes = testfiles::changesOf(*held, inPlace);
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QStringLiteral(", "))));
        QCOMPARE(entriesOf(m_folder->path()), entries);
    }

    void newFile_data()
    {
        QTest::addColumn<bool>("throughLink"); // the path is a link to a file not there yet
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("expected");
        // The expected mode is the requested one without the bits of the umask: 0666 less 022
        // gives 0644, and 0666 less 077 gives 0600.
        QTest::newRow("owner only") << false << 0600 << 022 << 0600;
        QTest::newRow("readable by all, less the umask") << false << 0666 << 022 << 0644;
        QTest::newRow("a strict umask") << false << 0666 << 077 << 0600;
        QTest::newRow("made where a link points") << true << 0600 << 022 << 0600;
    }
    void newFile()
    {
        QFETCH(bool, throughLink);
        QFETCH(int, mode);
        QFETCH(int, umask);
        QFETCH(int, expected);
        // The link is relative and is resolved from its own folder, so the new file has to appear
        // as target.txt beside it.
        const QString file = throughLink ? inFolder(QStringLiteral("target.txt")) : m_path;
        if (throughLink)
            QVERIFY(QFile::link(QStringLiteral("target.txt"), m_path));
        {
            // The block ends the mask's life right after the call. A failing QCOMPARE returns from
            // the function, and the destructor restores the mask in that case too.
            const Umask mask(mode_t(umask & 0777));
            QCOMPARE(platform::ReplaceFileContent(m_path, kNew, mode_t(mode)), 0);
        }
        QCOMPARE(readFile(file), kNew);
        // Masking with 07777 drops the file type from st_mode but keeps the set-ID and sticky
        // bits, so one of those set by mistake would fail the comparison.
        QCOMPARE(int(statusOf(file)->st_mode & 07777), expected);
        // With a link there are two entries, the link itself and its target. A third would be a
        // forgotten temporary.
        QCOMPARE(entriesOf(m_folder->path()).size(), throughLink ? 2 : 1);
    }

    // A file of one's own that one may not write stays as it is, although the
    // folder would let a new file take its place.
    void readOnlyFileOfOnesOwn()
    {
        // The folder is opened to everyone so that the refusal can only come from the file's own
        // mode, 0444.
        QVERIFY(testfiles::setMode(m_folder->path(), 0777));
        const QString path = m_path;
        // The file is written inside the call, which makes the other user its owner. A failed
        // setup returns 100, so it cannot be taken for the expected EACCES.
        const int result = runAsOtherUser([&] {
            if (!writeFile(path, kOld) || !testfiles::setMode(path, 0444))
                return 100;
            return platform::ReplaceFileContent(path, kNew, 0600);
        });
        QCOMPARE(result, EACCES);
        QCOMPARE(readFile(m_path), kOld);
        QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("file.txt")});
    }

    void contentReplacedWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("shorter") << QByteArray("x");
        // Empty content must leave a file of zero bytes, not the old text and not a missing file.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("longer, 3 MB") << QByteArray(3 * 1024 * 1024, 'y');
        QTest::newRow("NUL bytes") << QByteArray("a\0b", 3);
    }
    void contentReplacedWhole()
    {
        QFETCH(QByteArray, content);
        // Both ways of writing get the same content: a file of one's own is replaced by a rename,
        // one of another user is written in place.
        for (const bool inPlace : {false, true}) {
            // The old content is put back in each round, as the second would otherwise start from
            // a file that already holds the new one.
            QVERIFY(writeFile(m_path, kOld));
            QVERIFY(changeOwner(m_path, inPlace ? kOtherUser : ::geteuid(), ::getegid()));
            QCOMPARE(platform::ReplaceFileContent(m_path, content, 0600), 0);
            QVERIFY(readFile(m_path) == content);
        }
    }

    // Run as the other user in a folder it cannot write: where it may write
    // the file, the file is written in place; elsewhere nothing changes.
    void folderWithoutWritePermission_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("error");
        QTest::newRow("their own file") << QStringLiteral("theirs") << 0;
        QTest::newRow("a file open to all") << QStringLiteral("open") << 0;
        QTest::newRow("a file they may not write") << QStringLiteral("closed") << EACCES;
        QTest::newRow("a new file") << QStringLiteral("missing") << EACCES;
    }
    void folderWithoutWritePermission()
    {
        QFETCH(QString, setup);
        QFETCH(int, error);
        if (setup != QLatin1String("missing")) {
            QVERIFY(writeFile(m_path, kOld));
            // Under 0644 only the owner may write, so the other user is refused on "closed" but
            // not on "theirs", which is handed over below. Under 0666 the file stays with its
            // owner and is still writable.
            QVERIFY(testfiles::setMode(m_path, setup == QLatin1String("open") ? 0666 : 0644));
            if (setup == QLatin1String("theirs"))
                QVERIFY(changeOwner(m_path, kOtherUser, kOtherGroup));
        }
        // Holds nothing for the "missing" row, which returns before the value is used.
        const auto before = statusOf(m_path);
        const QString path = m_path;
        const int result = runAsOtherUser([&] { return platform::ReplaceFileContent(path, kNew, 0600); });
        // Checked first, because a failure to switch users would otherwise look like a wrong error
        // code from the replace.
        QVERIFY2(result != kCannotRunAsOtherUser, "the check could not run as the other user");
        QCOMPARE(result, error);
        if (setup == QLatin1String("missing")) {
            QCOMPARE(entriesOf(m_folder->path()), QStringList());
            return;
        }
        QCOMPARE(readFile(m_path), error == 0 ? kNew : kOld);
        QCOMPARE(statusOf(m_path)->st_uid, before->st_uid);
        // A rename would bring another inode, so the same number shows that the old file itself
        // was written.
        QCOMPARE(statusOf(m_path)->st_ino, before->st_ino);
        QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("file.txt")});
    }

    // Nothing but a regular file is written, and nothing waits for a reader.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        // A link is judged by what it points to, so a link to a folder gives the same error as the
        // folder.
        QTest::newRow("folder") << QStringLiteral("folder") << EISDIR;
        QTest::newRow("link to a folder") << QStringLiteral("folder link") << EISDIR;
        QTest::newRow("FIFO") << QStringLiteral("fifo") << ENOTSUP;
        QTest::newRow("link to /dev/null") << QStringLiteral("device link") << ENOTSUP;
    }
    void notARegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(m_path));
        // The link points to the folder it lies in, so no second folder is needed and the listing
        // still has one entry.
        if (kind == QLatin1String("folder link"))
            QVERIFY(QFile::link(m_folder->path(), m_path));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0644), 0);
        if (kind == QLatin1String("device link"))
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), m_path));
        const auto before = statusOf(m_path, false);
        QCOMPARE(platform::ReplaceFileContent(m_path, kNew, 0600), error);
        // st_mode holds the file type along with the permissions. A FIFO or folder replaced by a
        // regular file would therefore show here.
        QCOMPARE(statusOf(m_path, false)->st_mode, before->st_mode);
        QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("file.txt")});
    }

    // A writer killed during a replace leaves its temporary beside the file
    // (".file.txt.tmp" and 16 random hexadecimal digits). The next replace
    // removes those of the same file that are the user's and no longer
    // written; anything else stays, a file of the user's own named much
    // like one too.
    void removesStaleTemporaries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        // This name fits the pattern in full. The rows that share it differ only in the state of
        // the entry, which shows that the name alone does not decide.
        const QString temporary = QStringLiteral(".file.txt.tmp0f3a9c2e11d4b7a6");
        QTest::newRow("left by a killed writer") << temporary << QStringLiteral("stale") << true;
        QTest::newRow("being written") << temporary << QStringLiteral("locked") << false;
        QTest::newRow("another user's") << temporary << QStringLiteral("theirs") << false;
        QTest::newRow("a link of that name") << temporary << QStringLiteral("link") << false;
        QTest::newRow("a folder of that name") << temporary << QStringLiteral("folder") << false;
        QTest::newRow("a second link to a file") << temporary << QStringLiteral("hardlink") << false;
        QTest::newRow("another file's temporary") << QStringLiteral(".other.txt.tmp0f3a9c2e11d4b7a6") << QStringLiteral("stale") << false;
        QTest::newRow("the user's backup") << QStringLiteral(".file.txt.bak") << QStringLiteral("stale") << false;
        // This name has 15 digits instead of 16, and the next has 16 characters with a "z" among
        // them. Both must be taken for files of the user's own.
        QTest::newRow("a digit short") << QStringLiteral(".file.txt.tmp0f3a9c2e11d4b7a") << QStringLiteral("stale") << false;
        QTest::newRow("not hexadecimal") << QStringLiteral(".file.txt.tmp0f3a9c2e11d4b7az") << QStringLiteral("stale") << false;
    }
    void removesStaleTemporaries()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString path = inFolder(name);
        QVERIFY(writeFile(m_path, kOld));
        // Stays at -1 unless the row needs a lock, and then keeps the descriptor open over the
        // replace.
        int held = -1;
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(m_path, path));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(m_folder->path()).mkdir(name));
        else
            QVERIFY(writeFile(path, "history\n"));
        if (kind == QLatin1String("theirs"))
            QVERIFY(changeOwner(path, kOtherUser, kOtherGroup));
        if (kind == QLatin1String("hardlink"))
            QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(inFolder(QStringLiteral("kept"))).constData()), 0);
        if (kind == QLatin1String("locked")) {
            // A writer holds its temporary locked while it writes.
            held = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(held >= 0);
            // A flock lock belongs to the open file, not to the process, so it also holds against
            // a second open() made by the replace in this same process. It ends with the close
            // below, which must come after the call.
            QCOMPARE(::flock(held, LOCK_EX), 0);
        }
        QCOMPARE(platform::ReplaceFileContent(m_path, kNew, 0600), 0);
        if (held >= 0)
            ::close(held);
        QCOMPARE(readFile(m_path), kNew);
        QCOMPARE(statusOf(path, false).has_value(), !removed);
        // No temporary of this replace stays either.
        QStringList expected{QStringLiteral("file.txt")};
        if (!removed)
            expected << name;
        // The second name made for this row is an entry of its own and stays along with the first.
        if (kind == QLatin1String("hardlink"))
            expected << QStringLiteral("kept");
        // The names were added in the order of the cases, while the comparison looks at positions.
        // Sorting puts ".file.txt.bak" before "file.txt" and "kept" last.
        expected.sort();
        QCOMPARE(entriesOf(m_folder->path()), expected);
    }
};

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_filereplace.moc"
