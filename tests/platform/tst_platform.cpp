/*
 * Checks the process launcher, the temporary output file and the folder functions of the platform
 * code against the real system: real shells, real files and this process's own environment and
 * current directory. Launcher tests mostly go through runCapturing, which hands a command line to
 * Run and returns what landed in a fresh file. Tests of the temporary file point TMPDIR at a
 * private folder before they construct the object, then look at the folder and the descriptors.
 * Environment and current directory are shared by the whole process, so tests that change them put
 * them back, and initTestCase sets the variables that the command lines refer to.
 */
#include "namedfiles.h"
#include "otheruser.h"
#include "scratchfilesystem.h"
#include "testfiles.h"

#include "platform/drives.h"
#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/reportchannel.h"
#include "platform/tempfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs text through the launcher with its output in a fresh file; returns what
// it printed.
QByteArray runCapturing(const QString &text, platform::RunOutcome *outcome = nullptr)
{
    // The folder and the output file in it go when this object is destroyed on return, so the
    // contents are read into the result before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    // With O_APPEND each write lands at the end of the file, so output and error text sharing the
    // file do not overwrite each other. O_CLOEXEC keeps this descriptor from reaching the
    // interpreter under its own number.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // Run gives back the outcome only once the interpreter is done, so the file can be read
    // straight afterwards. A platform::Error thrown here passes through to the calling test, which
    // missingInterpreterThrows relies on.
    const platform::RunOutcome result = platform::Run(text, fd);
    ::close(fd);
    if (outcome)
        *outcome = result;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The target of the descriptor's link: the file's name, or for a file
// without one, its folder, "/#", its inode and " (deleted)".
QString linkOf(int fd)
{
    // Going through /proc works for a file that has no name in any folder, where there is no path
    // to ask about.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + QString::number(fd));
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test. ComSpec has to be set here because the
    // command lines below start with "%ComSpec% /c".
    void initTestCase()
    {
        qputenv("QV_WORD", "value");
        // The value is itself a reference, so the row "not expanded again" can tell one pass from
        // two: one pass gives "%QV_WORD%", a second would give "value".
        qputenv("QV_PERCENT", "%QV_WORD%");
        qunsetenv("QV_UNSET");
        qputenv("ComSpec", "/bin/sh");
    }

    void expandsReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("defined") << "a %QV_WORD% b" << "a value b";
        QTest::newRow("twice") << "%QV_WORD%%QV_WORD%" << "valuevalue";
        QTest::newRow("undefined stays") << "%QV_UNSET%" << "%QV_UNSET%";
        QTest::newRow("lone percent") << "50% off" << "50% off";
        QTest::newRow("double percent") << "a %% b" << "a %% b";
        // The percent sign that would close the undefined name stays available to open the next
        // reference. "%QV_UNSET" is copied as it is, then "%QV_WORD%" becomes "value", which gives
        // "%QV_UNSETvalue".
        QTest::newRow("undefined then defined") << "%QV_UNSET%QV_WORD%" << "%QV_UNSETvalue";
        QTest::newRow("names are case-sensitive") << "%qv_word%" << "%qv_word%";
        QTest::newRow("not expanded again") << "%QV_PERCENT%" << "%QV_WORD%";
        // Text between two percent signs that names no variable must survive, or ordinary shell
        // lines such as this one would change on their way to the interpreter.
        QTest::newRow("printf format") << "printf '%s%d'" << "printf '%s%d'";
    }
    void expandsReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QCOMPARE(platform::ExpandEnvironmentReferences(text), expanded);
    }

    // With -c and no further arguments a shell sets $0 to its own name and $# to 0. Had the line
    // been split at its blanks, the pieces after "echo" would have become $0 and the parameters
    // instead.
    void runsInterpreterWithDashC()
    {
        // "%ComSpec% /c REST" runs the interpreter with -c and REST as one argument.
        QCOMPARE(runCapturing(QStringLiteral("%ComSpec% /c echo \"[$0][$#]\"")), QByteArray("[/bin/sh][0]\n"));
    }

    void childHasNoInputAndOwnSession()
    {
        // The line prints three facts in order: the status of read, the session id of the shell
        // and its process id. A session leader is a process whose session id equals its process
        // id, so the last two must match.
        const QByteArray out = runCapturing(QStringLiteral("%ComSpec% /c read line; echo \"read=$?\"; "
                                                           "ps -o sid= -p $$; echo $$"));
        const QList<QByteArray> lines = out.trimmed().split('\n');
        QCOMPARE(lines.value(0), QByteArray("read=1")); // end of file at once
        QCOMPARE(lines.value(1).trimmed(), lines.value(2).trimmed()); // session leader
    }

    // The quote is never closed, so the shell itself complains, on its error output. Finding the
    // message in the file shows that error output is captured along with normal output. Shells
    // word the message differently, hence the two texts.
    void interpretersOwnErrorsAreCaptured()
    {
        const QByteArray out = runCapturing(QStringLiteral("%ComSpec% /c echo \"unbalanced"));
        QVERIFY2(out.contains("Syntax error") || out.contains("unexpected"), out.constData());
    }

    void childInheritsNoOtherDescriptors()
    {
        // A descriptor opened this way survives exec by default, so it would show up in the
        // interpreter if the launcher did not keep it back.
        const int extra = ::open("/dev/null", O_RDONLY); // without close-on-exec
        // Here $$ is the interpreter's process id, so the line looks at its own descriptor table.
        // arg() replaces only %1, because the percent signs around ComSpec are not followed by a
        // digit.
        const QByteArray out = runCapturing(
            QStringLiteral("%ComSpec% /c if [ -e /proc/$$/fd/%1 ]; then echo leaked; else echo clean; fi").arg(extra));
        ::close(extra);
        QCOMPARE(out, QByteArray("clean\n"));
    }

    // An interpreter that cannot be started is reported as an exception, not as an exit status, so
    // a caller can tell it from a command that ran and failed.
    void missingInterpreterThrows()
    {
        QVERIFY_THROWS_EXCEPTION(platform::Error, runCapturing(QStringLiteral("/nonexistent/shell /c true")));
    }

    // Exit status and signal exclude each other in these rows: an exit leaves the signal at 0, and
    // a signal leaves the status at 0.
    void endOfTheInterpreterIsReported_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<int>("signal");
        QTest::newRow("status 0") << "true" << 0 << 0;
        QTest::newRow("status 3") << "exit 3" << 3 << 0;
        QTest::newRow("status 255") << "exit 255" << 255 << 0;
        QTest::newRow("signal to itself") << "kill -TERM $$" << 0 << SIGTERM;
        QTest::newRow("SIGKILL to itself") << "kill -9 $$" << 0 << SIGKILL;
        // The single quotes leave $$ to the inner shell, which therefore kills itself and not the
        // outer one. The outer shell then exits normally with 128 + 9 = 137, so the signal is 0.
        QTest::newRow("a child's signal is its status") << "sh -c 'kill -9 $$'" << 128 + SIGKILL << 0;
    }
    void endOfTheInterpreterIsReported()
    {
        QFETCH(QString, line);
        QFETCH(int, exitStatus);
        QFETCH(int, signal);
        platform::RunOutcome outcome;
        runCapturing(QStringLiteral("%ComSpec% /c ") + line, &outcome);
        QCOMPARE(outcome.exitStatus, exitStatus);
        QCOMPARE(outcome.signal, signal);
        // The ended flag stays false whenever the interpreter finishes by itself, even by a signal
        // it sent to itself, so it must not be read as "the process is over".
        QVERIFY(!outcome.ended);
    }

    // Names are drawn at random, so one match proves little; 200 draws make a digit in the wrong
    // case or a short number likely to show. A matching name is "rad0A1B2.tmp".
    void tempNamesHaveTheirForm()
    {
        const QRegularExpression form(QStringLiteral("^rad[0-9A-F]{5}\\.tmp$"));
        for (int i = 0; i < 200; ++i)
            QVERIFY(form.match(platform::GetTempName()).hasMatch());
    }

    // Exactly one slash must stand between folder and name. The root is the special case: its
    // slash is the whole path, and adding another would give "//x".
    void buildPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << "/tmp" << "/tmp/x";
        QTest::newRow("trailing slash") << "/tmp/" << "/tmp/x";
        QTest::newRow("root") << "/" << "/x";
    }
    void buildPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QCOMPARE(platform::BuildPath(folder, QStringLiteral("x")), joined);
    }

    // Both kinds of file must behave alike apart from their name. readingFreesTheBlocksRead_data
    // calls this function for the same two rows.
    void temporaryFileIsPrivateAndRemoved_data()
    {
        QTest::addColumn<bool>("nameless");
        QTest::newRow("without a name") << true;
        QTest::newRow("under a name") << false;
    }
    void temporaryFileIsPrivateAndRemoved()
    {
        QFETCH(bool, nameless);
        QTemporaryDir dir;
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        // The optional lets the object exist in only one of the two rows. It is declared outside
        // the block below, so it is still there when the file is destroyed.
        std::optional<NamedFilesOnly> named;
        if (!nameless)
            named.emplace();
        // Kept outside the block so that the name can still be looked up after the file object is
        // gone.
        QString path;
        {
            platform::TemporaryOutputFile file;
            path = file.path();
            if (nameless) {
                // A file without a name reports an empty path and does not appear in its folder's
                // listing; only the descriptor's link tells which folder it was created in.
                QCOMPARE(path, QString());
                QCOMPARE(testfiles::entriesOf(dir.path()), QStringList());
                QVERIFY2(linkOf(file.readDescriptor()).startsWith(dir.path() + QStringLiteral("/#")),
                         qPrintable(linkOf(file.readDescriptor())));
            } else {
                QVERIFY(path.startsWith(dir.path() + QLatin1Char('/')));
                QCOMPARE(linkOf(file.readDescriptor()), path);
            }
            struct stat st;
            // Asking the descriptor and not a path serves both rows, since the nameless file has
            // no path.
            QCOMPARE(::fstat(file.readDescriptor(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0600);
            QVERIFY(S_ISREG(st.st_mode));
            char buffer[8];
            // Nothing has been written yet: reading at the end gives 0, not an error, and a later
            // read picks up what was appended since.
            QCOMPARE(file.read(buffer, sizeof buffer), 0);
            // Writing and reading use separate positions. After "abc" is appended the read still
            // starts at byte 0, and after "de" it goes on at byte 3, so the writes do not move the
            // reader.
            QVERIFY(::write(file.appendDescriptor(), "abc", 3) == 3);
            QCOMPARE(file.read(buffer, sizeof buffer), 3);
            QCOMPARE(QByteArray(buffer, 3), QByteArray("abc"));
            QVERIFY(::write(file.appendDescriptor(), "de", 2) == 2);
            QCOMPARE(file.read(buffer, sizeof buffer), 2); // from where the last read stopped
            QCOMPARE(QByteArray(buffer, 2), QByteArray("de"));
        }
        QVERIFY(path.isEmpty() || !QFile::exists(path)); // removed without remove(), as on an error path
        QCOMPARE(testfiles::entriesOf(dir.path()), QStringList());
        // The folder is deleted when this test returns, so TMPDIR must not go on pointing at it in
        // the tests that follow.
        qunsetenv("TMPDIR");
    }

    void nameSearchGivesUp()
    {
        // Every name drawn is taken: the search ends with a failure, after
        // its bounded number of tries.
        const NamedFilesOnly named;
        QTemporaryDir dir;
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        // The planted file occupies the one name the source below will offer, so no attempt can
        // succeed.
        QVERIFY(testfiles::writeFile(dir.filePath(QStringLiteral("radTAKEN.tmp")), "planted"));
        int drawn = 0;
        // The call returns the source that was in use. The replacement counts its calls in a local
        // variable by reference, so it must be taken out again before this function returns.
        const platform::TempNameSource old = platform::SetTempNameSourceForTesting([&] {
            ++drawn;
            return QStringLiteral("radTAKEN.tmp");
        });
        QVERIFY_THROWS_EXCEPTION(platform::Error, platform::TemporaryOutputFile());
        // This comes before the comparisons because a failing QCOMPARE returns from the test at
        // once and would leave the replacement in place.
        platform::SetTempNameSourceForTesting(old);
        QCOMPARE(drawn, platform::kTemporaryNameTries);
        // The contents are unchanged, so the attempts neither opened the existing file for their
        // own use nor emptied it.
        QCOMPARE(testfiles::readFile(dir.filePath(QStringLiteral("radTAKEN.tmp"))), QByteArray("planted"));
        qunsetenv("TMPDIR");
    }

    void readingFreesTheBlocksRead_data() { temporaryFileIsPrivateAndRemoved_data(); }
    // Space already read can be given back while the file goes on growing: releaseRead() brings
    // the allocated blocks to 0, yet the size and both positions stay as they were.
    void readingFreesTheBlocksRead()
    {
        QFETCH(bool, nameless);
        std::optional<NamedFilesOnly> named;
        if (!nameless)
            named.emplace();
        QTemporaryDir dir;
        // A small file system of its own gives the block counts a known setting. It is declared
        // after dir, so it is destroyed before the folder that contains it, and the file's inner
        // block ends before both.
        ScratchFileSystem scratch(dir.filePath(QStringLiteral("fs")), "16m");
        QVERIFY2(scratch.isMounted(), qPrintable(scratch.error()));
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
        {
            platform::TemporaryOutputFile file;
            const QByteArray block(1 << 20, 'x');
            for (int i = 0; i < 8; ++i)
                QCOMPARE(::write(file.appendDescriptor(), block.constData(), block.size()), ssize_t(block.size()));
            QVERIFY(file.allocatedBytes() >= 8 << 20);
            // The buffer holds 3 MiB and the file 8 MiB, so reading takes several calls and the
            // last full-sized step does not fall on the end. The loop stops at the 0 that marks
            // the end.
            std::vector<char> buffer(3 << 20);
            while (file.read(buffer.data(), qsizetype(buffer.size())) > 0) {
            }
            file.releaseRead();
            QCOMPARE(file.allocatedBytes(), 0);
            // The size still counts the released part, 8 << 20 = 8388608 bytes, because the freed
            // range remains in the file as a hole.
            QCOMPARE(file.size(), 8 << 20);
            // Appending goes on at the end, after the hole.
            QCOMPARE(::write(file.appendDescriptor(), "tail", 4), 4);
            // Up to 16 bytes are asked for and exactly the 4 new ones come back, so the reader
            // stood at the old end and does not see the hole's zeros.
            QCOMPARE(file.read(buffer.data(), 16), 4);
            QCOMPARE(QByteArray(buffer.data(), 4), QByteArray("tail"));
            QVERIFY(!file.fileSystemFull());
        }
        qunsetenv("TMPDIR");
    }

    // The name is freed and then taken by a different file. remove() must recognise that the path
    // no longer leads to the file it created, or it would delete someone else's data.
    void removeLeavesAnotherFileAlone()
    {
        const NamedFilesOnly named;
        QTemporaryDir dir;
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        platform::TemporaryOutputFile file;
        QVERIFY(QFile::remove(file.path()));
        QVERIFY(testfiles::writeFile(file.path(), "someone else's"));
        file.remove();
        QCOMPARE(testfiles::readFile(file.path()), QByteArray("someone else's"));
        qunsetenv("TMPDIR");
    }

    // After the rename the old path finds nothing, so deleting by name cannot help. The output
    // must still not stay readable under the new name, which is why the file that remains has size
    // 0.
    void removeEmptiesTheFileUnderAnotherName()
    {
        const NamedFilesOnly named;
        QTemporaryDir dir;
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        const QString moved = dir.filePath(QStringLiteral("moved"));
        {
            platform::TemporaryOutputFile file;
            QCOMPARE(::write(file.appendDescriptor(), "output", 6), 6);
            QVERIFY(QFile::rename(file.path(), moved));
            file.remove();
        }
        QCOMPARE(testfiles::statusOf(moved)->st_size, 0);
        qunsetenv("TMPDIR");
    }

    // The report descriptor reaches the interpreter under its path, whatever
    // the line does with its own descriptors; the parameters follow the
    // script as they are.
    void reportsThroughItsOwnDescriptor()
    {
        // The number matters to the line below, which closes and redirects the low descriptors,
        // and to noReportDescriptorUnlessGiven, which looks for 10.
        QCOMPARE(platform::ReportPath(), QStringLiteral("/dev/fd/10"));
        QTemporaryDir dir;
        const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("out"))).constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        const platform::ReportChannel report;
        // The line first silences its own output and closes descriptor 3, then appends to the
        // report path. printf repeats its format for each argument, giving one bracket each for
        // $0, $#, "a b" and "%QV_WORD%". The blank does not split the first parameter and the
        // reference in the second stays unexpanded, though %ComSpec% in the line is replaced.
        const platform::RunOutcome outcome = platform::Run(
            QStringLiteral("%ComSpec% /c exec >/dev/null 2>&1 3>&-; printf '[%s]' \"$0\" \"$#\" \"$@\" >>")
                + platform::ReportPath(),
            fd, {.reportFd = report.descriptor(), .parameters = {QStringLiteral("a b"), QStringLiteral("%QV_WORD%")}});
        ::close(fd);
        QCOMPARE(outcome.exitStatus, 0);
        QCOMPARE(report.read(), QByteArray("[/bin/sh][2][a b][%QV_WORD%]"));
    }

    // Without a report descriptor the interpreter has none.
    void noReportDescriptorUnlessGiven()
    {
        QCOMPARE(runCapturing(QStringLiteral("%ComSpec% /c [ -e /proc/$$/fd/10 ] && echo open || echo closed")),
                 QByteArray("closed\n"));
    }

    // TMPDIR where it names a folder this user can write, else /tmp.
    void temporaryFolder_data()
    {
        QTest::addColumn<QString>("setting"); // relative to a fresh folder of root's, mode 0700; null: unset
        QTest::addColumn<bool>("asOtherUser");
        QTest::addColumn<bool>("isUsed");
        // An empty setting is not null, so it means the fresh folder itself; only the null QString
        // further down leaves TMPDIR unset.
        QTest::newRow("a folder") << "" << false << true;
        QTest::newRow("a folder, trailing slash") << "/" << false << true;
        QTest::newRow("unset") << QString() << false << false;
        QTest::newRow("missing") << "/missing" << false << false;
        QTest::newRow("a file") << "/file" << false << false;
        QTest::newRow("not writable by this user") << "" << true << false;
    }
    void temporaryFolder()
    {
        QFETCH(QString, setting);
        QFETCH(bool, asOtherUser);
        QFETCH(bool, isUsed);
        QTemporaryDir dir;
        QVERIFY(testfiles::writeFile(dir.filePath(QStringLiteral("file")), "a file"));
        if (setting.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", QFile::encodeName(dir.path() + setting));
        // The canonical path carries no trailing slash, so the row with "/" expects the same text
        // as the row without.
        const QString expected = isUsed ? QDir(dir.path()).canonicalPath() : QStringLiteral("/tmp");
        if (asOtherUser) {
            // The comparison is made inside the lambda, as the other user, and turned into a
            // number: 0 when the folder matches, 1 when not.
            QCOMPARE(runAsOtherUser([&] { return platform::TemporaryFolder() == expected ? 0 : 1; }), 0);
        } else {
            QCOMPARE(platform::TemporaryFolder(), expected);
            // Creating a file shows that the folder reported is also the one used. The link names
            // the folder whether or not the file has a name.
            platform::TemporaryOutputFile file;
            const QString link = linkOf(file.readDescriptor());
            QVERIFY2(link.startsWith(expected + QLatin1Char('/')), qPrintable(link));
        }
        qunsetenv("TMPDIR");
    }

    // Only a path beginning with a slash names a drive here. Success moves nowhere: even
    // "/usr/lib" leaves the current directory as it was.
    void driveIsTheSlash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("slash") << "/" << true;
        QTest::newRow("absolute path") << "/usr/lib" << true;
        QTest::newRow("letter") << "d:" << false;
        QTest::newRow("digit") << "1:" << false;
        QTest::newRow("empty") << "" << false;
    }
    void driveIsTheSlash()
    {
        QFETCH(QString, path);
        QFETCH(bool, succeeds);
        const QString before = platform::CurrentDirectory();
        bool threw = false;
        try {
            platform::ChangeDrive(path);
        } catch (const platform::Error &) {
            threw = true;
        }
        QCOMPARE(!threw, succeeds);
        QCOMPARE(platform::CurrentDirectory(), before);
    }

    // Nothing is trimmed, unquoted or looked up, so each of these rows names a folder that does
    // not exist. With its leading blank, " /tmp" is a relative path.
    void changeDirectoryTakesThePathAsGiven_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "";
        QTest::newRow("another user's home") << "~nosuchuser";
        QTest::newRow("tilde inside") << "./~";
        QTest::newRow("quoted") << "\"/tmp\"";
        QTest::newRow("leading blank") << " /tmp";
        QTest::newRow("missing") << "/nonexistent/folder";
    }
    void changeDirectoryTakesThePathAsGiven()
    {
        QFETCH(QString, path);
        const QString before = platform::CurrentDirectory();
        QVERIFY_THROWS_EXCEPTION(platform::Error, platform::ChangeDirectory(path));
        QCOMPARE(platform::CurrentDirectory(), before);
    }

    // Only a tilde that stands alone or before a slash is replaced, and only the first one: "~/~"
    // leads to a folder named "~" inside the home folder.
    void leadingTildeIsTheHomeFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // below the home folder
        QTest::newRow("alone") << "~" << "";
        QTest::newRow("slash") << "~/" << "";
        QTest::newRow("folder") << "~/sub dir" << "/sub dir";
        QTest::newRow("folder with tilde") << "~/~" << "/~";
    }
    void leadingTildeIsTheHomeFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString before = platform::CurrentDirectory();
        const QByteArray oldHome = qgetenv("HOME");
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("sub dir"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("~"))));
        qputenv("HOME", QFile::encodeName(home.path()));
        platform::ChangeDirectory(path);
        // The result is stored and HOME and the directory are restored before comparing, since a
        // failed comparison would return and leave both changed for later tests.
        const QString reached = platform::CurrentDirectory();
        qputenv("HOME", oldHome);
        platform::ChangeDirectory(before);
        QCOMPARE(reached, QDir(home.path() + expected).canonicalPath());
    }

    void currentDirectoryFollowsChanges()
    {
        const QString before = platform::CurrentDirectory();
        QTemporaryDir dir;
        // Blanks, markup characters and non-ASCII letters must come through the conversion to a
        // file name and back unchanged.
        const QString name = dir.filePath(QStringLiteral("a & <b> 日本"));
        QVERIFY(QDir().mkpath(name));
        platform::ChangeDirectory(name);
        QCOMPARE(platform::CurrentDirectory(), QDir(name).canonicalPath());
        // The directory left is the previous one, for "cd -".
        QCOMPARE(QFile::decodeName(qgetenv("OLDPWD")), before);
        // Leaving the folder before the test returns matters, because dir deletes it then and the
        // process would be left without a current directory.
        platform::ChangeDirectory(before);
        QCOMPARE(QFile::decodeName(qgetenv("OLDPWD")), QDir(name).canonicalPath());
    }

    // EnterFolder takes "~" as a name; a failure carries its errno.
    void enterFolderTakesThePathExactly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        // No entry of that name exists in the fresh folder, so the lookup fails; ChangeDirectory
        // would have gone to the home folder instead.
        QTest::newRow("tilde") << "~" << ENOENT;
        QTest::newRow("empty") << "" << ENOENT;
        QTest::newRow("a file") << "file" << ENOTDIR;
        QTest::newRow("below a file") << "file/x" << ENOTDIR;
    }
    void enterFolderTakesThePathExactly()
    {
        QFETCH(QString, path);
        QFETCH(int, error);
        const QString before = platform::CurrentDirectory();
        QTemporaryDir dir;
        platform::ChangeDirectory(dir.path());
        // The relative name puts the file in the folder just entered. The temporary QFile closes
        // it at the end of the statement, leaving an empty file for the two ENOTDIR rows.
        QVERIFY(QFile(QStringLiteral("file")).open(QIODevice::WriteOnly));
        // Zero is no expected value in the rows, so a call that does not throw fails the
        // comparison below.
        int thrown = 0;
        try {
            platform::EnterFolder(path);
        } catch (const platform::Error &failure) {
            thrown = failure.errorNumber();
        }
        const QString reached = platform::CurrentDirectory();
        platform::ChangeDirectory(before);
        QCOMPARE(thrown, error);
        QCOMPARE(reached, QDir(dir.path()).canonicalPath());
    }

    void vanishedCurrentDirectoryThrows()
    {
        const QString before = platform::CurrentDirectory();
        {
            // The folder is entered and then deleted by this object's destructor at the end of the
            // block, while it is still the current directory.
            QTemporaryDir dir;
            platform::ChangeDirectory(dir.path());
        }
        QVERIFY_THROWS_EXCEPTION(platform::Error, platform::CurrentDirectory());
        // Changing to an absolute path must work even though the current directory cannot be
        // determined, or later tests would start from a deleted folder.
        platform::ChangeDirectory(before);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
