/*
 * Checks the way of the window's state to the settings file and back: which path is chosen, how
 * text and numbers are read and written, and what a restore and a save do with damaged, unreadable
 * or foreign files. Before each test and each data row, init() makes a fresh folder and points the
 * pretended executable and XDG_CONFIG_HOME into it; cleanup() undoes that. Many tests call
 * RestoreState and SaveState directly on a FakeWindow. Those that need another user, a memory
 * limit, a kill or two programs at once run settings_child and judge it by its output and by the
 * files it leaves. Giving files to the other user needs the rights of root.
 */
#include "childprocess.h"
#include "fakewindow.h"
#include "generation.h"
#include "heldfile.h"
#include "otheruser.h"
#include "sharedfolder.h"
#include "platform/drives.h"
#include "settings/applicationpath.h"
#include "settings/mod_rgn_proc.h"
#include "settings/mod_rgn_userfunction.h"
#include "settings/positiontext.h"
#include "settings/settingspath.h"
#include "settings/statepersistence.h"
#include "testfiles.h"
#include "version/project.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <clocale>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using mod_RGN_UserFunction::ReadSetting;
using mod_RGN_UserFunction::WriteSetting;

namespace {

using testfiles::entriesOf;
using testfiles::readFile;
using testfiles::setMode;
using testfiles::writeFile;
using testfiles::statusOf;

// What a path is, without following a link: its type, mode and size.
QString kindOf(const QString &path)
{
    // The mode is printed in octal with its type bits, so a regular file of mode 0600 and 70 bytes
    // gives "100600 70". The content is not read, which lets oddFile describe a FIFO, a link to
    // /dev/zero or a huge file without waiting or running out of memory.
    const auto status = statusOf(path, false);
    return status ? QStringLiteral("%1 %2").arg(status->st_mode, 0, 8).arg(qlonglong(status->st_size))
                  : QStringLiteral("missing");
}

// The one generation whose whole state file holds, LASTCPATH aside; -1 when
// the file holds a mixture or something else.
long long wholeGeneration(const QMap<QByteArray, QByteArray> &file, long long from, long long to)
{
    // Both ends of the range count. XPOS and YPOS repeat after 10000 generations, but SAVEPATH and
    // the COMBO lines carry the whole number, so generations 3 and 10003 still differ.
    for (long long g = from; g <= to; ++g) {
        QMap<QByteArray, QByteArray> values = file;
        values.remove("LASTCPATH");
        // The maps must agree in all keys and values. A file with the XPOS of generation 4 and the
        // COMBO3 of generation 5 therefore matches neither.
        if (values == generationValues(g))
            return g;
    }
    return -1;
}

// Seven single keys and COMBO0 to COMBO9, 17 in all. parseStrictly relies on this being the full
// set a save writes for a window with ten history entries; a new key in the save has to be added
// here and in generationValues.
QSet<QByteArray> ownKeys()
{
    QSet<QByteArray> keys{"XPOS", "YPOS", "LASTCPATH", "SAVEPATH", "WIDTH", "HEIGHT", "PANEZOOM"};
    for (int i = 0; i < kGenerationHistory; ++i)
        keys.insert("COMBO" + QByteArray::number(i));
    return keys;
}

// A settings file exactly as the save writes it: the header, then one line
// for each of the program's keys, each once, every line ended.
std::optional<QMap<QByteArray, QByteArray>> parseStrictly(const QByteArray &file)
{
    // A file cut off inside its last line has no line end and is refused here; without this test a
    // cut "WIDTH=50" could pass for a value. It also refuses an empty file, so chopped(1) below
    // has a byte to take.
    if (!file.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = file.chopped(1).split('\n');
    if (lines.first() != "[Data]")
        return std::nullopt;
    const QSet<QByteArray> keys = ownKeys();
    QMap<QByteArray, QByteArray> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        // indexOf gives -1 for a line without an equals sign, and first() must not get a negative
        // length. Such a line yields an empty key and is refused by the next test.
        const QByteArray key = lines[i].first(qMax<qsizetype>(equals, 0));
        if (equals <= 0 || !keys.contains(key) || values.contains(key))
            return std::nullopt;
        // The line is cut at its first equals sign, so a value may hold further ones.
        values.insert(key, lines[i].mid(equals + 1));
    }
    // The loop let in known keys only, and each of them once, so equal counts mean that no key is
    // missing.
    if (values.size() != keys.size())
        return std::nullopt;
    return values;
}

// Gives path to the other user, with mode.
bool ownedByOtherUser(const QString &path, mode_t mode)
{
    // chown follows a symbolic link and would change its target; ownFileOnAnotherUsersPath uses
    // lchown where the link itself is to change hands. The mode is set second and only if the
    // owner could be changed.
    return ::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherGroup) == 0 && setMode(path, mode);
}

// Every entry below folder, links not followed: its type, mode, owner and,
// for a file, its content.
QMap<QString, QString> treeOf(const QString &folder)
{
    QMap<QString, QString> tree;
    // Hidden and System bring in dot files, FIFOs and broken links, so a leftover temporary file
    // cannot escape a comparison of two trees. Without FollowSymlinks the iterator lists a link
    // but does not go into the folder behind it.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const auto status = statusOf(path, false);
        QString description = status ? QStringLiteral("%1 %2").arg(status->st_mode, 0, 8).arg(status->st_uid) : QStringLiteral("gone");
        // Only regular files are read: opening a FIFO for reading would wait for a writer. For a
        // link the entry holds its own mode and owner, not its target.
        if (status && S_ISREG(status->st_mode))
            description += QLatin1Char(' ') + QString::fromUtf8(readFile(path));
        tree.insert(path, description);
    }
    return tree;
}

// Joins the three values that mark a first start, so one QCOMPARE checks them together and shows
// them all on failure. The expected text has to be built with the same pattern, so that the
// numbers are formatted alike.
QString firstStartSummary(const FakeWindow &window)
{
    return QStringLiteral("%1 %2 %3").arg(window.left).arg(window.top).arg(window.heldPath);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() once and init()
// and cleanup() around each test and each row of its _data slot. A _data slot itself runs before
// init(), while m_dir is empty, so it must not call folder() or use m_ini.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // A restore may change the current directory of the whole process, so the place where the run
    // began is kept for cleanup() and for the expected values.
    QString m_startDirectory;
    // Lives as long as the test object, since one copy serves all tests, while m_dir is made anew
    // for each test.
    std::optional<SharedFolder> m_childFolder; // the copy of settings_child the other user runs
    std::optional<SharedFolder> m_dir;
    QString m_executable; // the program as the tests pretend it is installed
    // The path the settings have for m_executable while its folder can be written; the file is not
    // there until a test or a save makes it.
    QString m_ini;

    // Valid only between init() and cleanup(), because it reads through the optional m_dir.
    QString folder() const { return m_dir->path(); }

    // A fixture as the main window stands before its Load.
    FakeWindow designedWindow() const
    {
        FakeWindow window;
        window.folder = settings::ApplicationFolder();
        return window;
    }

    // Uses the function the restore is expected to use, so these values show that a window was
    // centred; the arithmetic itself is checked by centredEdge. With the default fixture (28800 -
    // 5055) / 2 gives 11872 and (16200 - 3735) / 2 gives 6232.
    float centredLeft(const FakeWindow &w) const { return settings::CentredEdge(w.screenWidth, w.width); }
    float centredTop(const FakeWindow &w) const { return settings::CentredEdge(w.screenHeight, w.height); }

private Q_SLOTS:
    void initTestCase()
    {
        m_startDirectory = QDir::currentPath();
        m_childFolder.emplace();
        QVERIFY(m_childFolder->isValid());
        // The build folder may be closed to the other user, so the child runs from a copy. The
        // path is handed on once here, and later calls of runSettingsChild with asOtherUser depend
        // on it.
        const QString copy = m_childFolder->copyOfExecutable(settingsChildPath());
        QVERIFY2(!copy.isEmpty(), "settings_child could not be copied where the other user can run it");
        setSettingsChildCopy(copy);
    }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_executable = m_dir->filePath(QStringLiteral("quorvel"));
        m_ini = m_dir->filePath(QStringLiteral("quorvel.ini"));
        // Has to come before any call that works out a settings path; without it the settings
        // would land beside the test program itself.
        settings::SetApplicationFilePathForTesting(m_executable);
        // Whatever goes to the user's configuration stays in the test folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("xdg"))));
    }

    void cleanup()
    {
        // The current directory must leave the test folder before reset() removes that folder, and
        // the next test expects to begin in the start directory.
        QVERIFY(QDir::setCurrent(m_startDirectory));
        settings::SetApplicationFilePathForTesting(QString());
        qunsetenv("XDG_CONFIG_HOME");
        m_dir.reset();
    }

    // The environment of a child run as the other user: a home and a
    // configuration folder of the test's own.
    QProcessEnvironment childEnvironment(const QString &xdgConfigHome = QStringLiteral("xdg")) const
    {
        // An empty argument removes the variable, an absolute path or one starting with "relative"
        // is passed on as it stands, and any other name is taken below the test folder: "xdg"
        // becomes the folder's xdg. Although declared among the slots, this is not run as a test,
        // because it returns a value.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
        if (xdgConfigHome.isEmpty())
            environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        else if (QDir::isAbsolutePath(xdgConfigHome) || xdgConfigHome.startsWith(QLatin1String("relative")))
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), xdgConfigHome);
        else
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(xdgConfigHome));
        return environment;
    }

    // Settings path

    void designedPath_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("ini");
        QTest::newRow("folder") << QStringLiteral("/opt/tools/quorvel") << QStringLiteral("/opt/tools") << QStringLiteral("/opt/tools/quorvel.ini");
        // The folder already ends in a slash here, so joining the name must not give two.
        QTest::newRow("root folder") << QStringLiteral("/quorvel") << QStringLiteral("/") << QStringLiteral("/quorvel.ini");
        QTest::newRow("extension dropped") << QStringLiteral("/opt/q/quorvel.bin") << QStringLiteral("/opt/q") << QStringLiteral("/opt/q/quorvel.ini");
        // Only the part after the last dot is dropped: "quorvel.1.0" leads to "quorvel.1.ini", not
        // to "quorvel.ini".
        QTest::newRow("only the last extension") << QStringLiteral("/opt/q/quorvel.1.0") << QStringLiteral("/opt/q") << QStringLiteral("/opt/q/quorvel.1.ini");
        QTest::newRow("Japanese name") << QStringLiteral("/opt/ツール/quorvel") << QStringLiteral("/opt/ツール") << QStringLiteral("/opt/ツール/quorvel.ini");
    }

    // Asks for the designed path instead of SettingsFilePath, whose answer depends on what the
    // disk holds. The folders in the rows need not exist.
    void designedPath()
    {
        QFETCH(QString, executable);
        QFETCH(QString, folder);
        QFETCH(QString, ini);
        settings::SetApplicationFilePathForTesting(executable);
        QCOMPARE(settings::ApplicationFolder(), folder);
        QCOMPARE(settings::DesignedSettingsFilePath(), ini);
    }

    void runningExecutableByDefault()
    {
        // An empty path takes back what init() set, so the real location of the test program is
        // used. The expected name holds as long as the test program is called tst_settings.
        settings::SetApplicationFilePathForTesting(QString());
        QCOMPARE(settings::ApplicationFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(settings::DesignedSettingsFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/tst_settings.ini"));
    }

    void writableFolderKeepsTheDesignedPath()
    {
        // No file exists yet, so it is the writable folder alone that decides for the designed
        // path.
        QCOMPARE(settings::SettingsFilePath(), m_ini);
        WriteSetting(QStringLiteral("Data"), QStringLiteral("XPOS"), QStringLiteral("1"));
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=1\n"));
    }

    void pathWorkedOutOnEveryCall()
    {
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("other")));
        WriteSetting(QStringLiteral("Data"), QStringLiteral("K"), QStringLiteral("first"));
        settings::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("other/quorvel")));
        // The pretended program has moved to another folder without a settings file. An empty
        // answer shows that neither the path nor the content of the first file was kept from the
        // call before.
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("K")), QString());
        WriteSetting(QStringLiteral("Data"), QStringLiteral("K"), QStringLiteral("second"));
        settings::SetApplicationFilePathForTesting(m_executable);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("K")), QStringLiteral("first"));
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("other/quorvel.ini"))), QByteArray("[Data]\nK=second\n"));
    }

    // Where the settings go, as the other user sees it, so the modes bind even
    // for root: the designed file where the program can replace it, else the
    // user's configuration folder; the designed file in place only when
    // nothing else can be written, and never one that others may write.
    void settingsPath_data()
    {
        QTest::addColumn<int>("binMode");
        QTest::addColumn<QString>("file"); // what bin/quorvel.ini is
        QTest::addColumn<QString>("xdgConfigHome"); // empty: unset
        QTest::addColumn<int>("homeMode");
        QTest::addColumn<QString>("expected");
        // Differs from expected while the user's own file does not exist: a save would go to the
        // configuration folder, but reading starts from the designed file, so that its settings
        // are carried over.
        QTest::addColumn<QString>("readFrom");
        const QString designed = QStringLiteral("bin/quorvel.ini");
        const QString xdg = QStringLiteral("xdg/quorvel/quorvel.ini");
        const QString home = QStringLiteral("home/.config/quorvel/quorvel.ini");
        QTest::newRow("writable folder, no file") << 0777 << QStringLiteral("none") << QStringLiteral("xdg") << 0755 << designed << designed;
        QTest::newRow("writable folder, a file") << 0777 << QStringLiteral("file") << QStringLiteral("xdg") << 0755 << designed << designed;
        QTest::newRow("writable folder, a link to a file") << 0777 << QStringLiteral("link") << QStringLiteral("xdg") << 0755 << designed << designed;
        QTest::newRow("read-only folder, no file") << 0555 << QStringLiteral("none") << QStringLiteral("xdg") << 0755 << xdg << designed;
        QTest::newRow("read-only folder, XDG_CONFIG_HOME unset") << 0555 << QStringLiteral("none") << QString() << 0755 << home << designed;
        // The XDG base directory rules have a relative path ignored, so the result is the same as
        // with the variable unset.
        QTest::newRow("read-only folder, XDG_CONFIG_HOME relative") << 0555 << QStringLiteral("none") << QStringLiteral("relative/xdg") << 0755 << home << designed;
        QTest::newRow("read-only folder, a file there") << 0555 << QStringLiteral("file") << QStringLiteral("xdg") << 0755 << xdg << designed;
        // Same folder and file as in the row before, but the user's own file now exists, and from
        // then on it is read in place of the designed one.
        QTest::newRow("read-only folder, a file there, own file made") << 0555 << QStringLiteral("file") << QStringLiteral("xdg made") << 0755 << xdg << xdg;
        QTest::newRow("a folder of that name") << 0777 << QStringLiteral("folder") << QStringLiteral("xdg") << 0755 << xdg << designed;
        QTest::newRow("a FIFO of that name") << 0777 << QStringLiteral("fifo") << QStringLiteral("xdg") << 0755 << xdg << designed;
        QTest::newRow("a link to /dev/zero") << 0777 << QStringLiteral("devzero") << QStringLiteral("xdg") << 0755 << xdg << designed;
        // An installed copy: bin of a prefix holding the desktop entry.
        QTest::newRow("installed copy") << 0777 << QStringLiteral("installed") << QStringLiteral("xdg") << 0755 << xdg << designed;
        QTest::newRow("installed copy, a file there") << 0777 << QStringLiteral("installed file") << QStringLiteral("xdg") << 0755 << xdg << designed;
        // The folder layout is that of an installed program, but the entry has another name, so
        // the copy counts as portable and keeps its file beside it.
        QTest::newRow("another program's desktop entry: portable") << 0777 << QStringLiteral("other entry") << QStringLiteral("xdg") << 0755 << designed << designed;
        // With home at 0555 no .config can be made there, and bin cannot take a new file either.
        // The user's own file of mode 0644 can still be written where it is.
        QTest::newRow("nowhere else to write: the file in place") << 0555 << QStringLiteral("file of the user") << QString() << 0555 << designed << designed;
        // Mode 0666 lets others write the file, which rules it out for reading as well: both
        // answers are the home path, although nothing can be saved there.
        QTest::newRow("nowhere else to write, a file open to all: not used") << 0555 << QStringLiteral("file open to all") << QString() << 0555 << home << home;
        // The file belongs to the user who runs the tests and has mode 0644, so the child can read
        // it but not write it. That is why it is still the path to read from.
        QTest::newRow("nowhere to write at all") << 0555 << QStringLiteral("file") << QString() << 0555 << home << designed;
    }

    void settingsPath()
    {
        QFETCH(int, binMode);
        QFETCH(QString, file);
        QFETCH(QString, xdgConfigHome);
        QFETCH(int, homeMode);
        QFETCH(QString, expected);
        QFETCH(QString, readFrom);
        QDir dir(folder());
        QVERIFY(dir.mkdir(QStringLiteral("bin")) && dir.mkdir(QStringLiteral("xdg")) && dir.mkdir(QStringLiteral("home")));
        const QString ini = dir.filePath(QStringLiteral("bin/quorvel.ini"));
        // The prefix "file" covers three kinds of row; they differ in mode and, below, in owner.
        // The mode is set explicitly, so the umask of the run has no say in it.
        if (file.startsWith(QLatin1String("file")) || file == QLatin1String("installed file"))
            QVERIFY(writeFile(ini, "[Data]\n") && setMode(ini, file == QLatin1String("file open to all") ? 0666 : 0644));
        if (file == QLatin1String("file of the user"))
            QVERIFY(ownedByOtherUser(ini, 0644));
        // The desktop entry in share/applications next to bin is what makes the copy an installed
        // one. "other entry" puts a file there too, but under a name that is not the program's.
        if (file.startsWith(QLatin1String("installed")) || file == QLatin1String("other entry")) {
            const QString entry = file == QLatin1String("other entry") ? QStringLiteral("org.example.Other") : QStringLiteral(QUORVEL_APP_ID);
            QVERIFY(dir.mkpath(QStringLiteral("share/applications")));
            QVERIFY(writeFile(dir.filePath(QStringLiteral("share/applications/") + entry + QStringLiteral(".desktop")), "[Desktop Entry]\n"));
        }
        // The link is relative, so it is resolved from bin and leads to real.ini in the test
        // folder.
        if (file == QLatin1String("link"))
            QVERIFY(writeFile(dir.filePath(QStringLiteral("real.ini")), "[Data]\n") && QFile::link(QStringLiteral("../real.ini"), ini));
        if (file == QLatin1String("folder"))
            QVERIFY(dir.mkdir(QStringLiteral("bin/quorvel.ini")));
        if (file == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0666), 0);
        if (file == QLatin1String("devzero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        // "xdg made" is a row value and not a folder name, so it is turned back into "xdg" before
        // the environment is built from it. The quorvel folder has to belong to the child's user,
        // or it would not be used.
        if (xdgConfigHome == QLatin1String("xdg made")) {
            xdgConfigHome = QStringLiteral("xdg");
            QVERIFY(dir.mkpath(QStringLiteral("xdg/quorvel")) && writeFile(dir.filePath(QStringLiteral("xdg/quorvel/quorvel.ini")), "[Data]\n"));
            QCOMPARE(::chown(QFile::encodeName(dir.filePath(QStringLiteral("xdg/quorvel"))).constData(), kOtherUser, kOtherGroup), 0);
        }
        // Set after the content of bin was made, since a folder of mode 0555 takes no new entries
        // from a user without the rights of root.
        QVERIFY(setMode(dir.filePath(QStringLiteral("bin")), mode_t(binMode)));
        // The other user's own folders: another user's, or one open to all,
        // would not be used.
        QVERIFY(ownedByOtherUser(dir.filePath(QStringLiteral("xdg")), 0755) && ownedByOtherUser(dir.filePath(QStringLiteral("home")), mode_t(homeMode)));

        const QStringList arguments{QStringLiteral("path"), dir.filePath(QStringLiteral("bin/quorvel"))};
        // Run as the other user because root passes over the mode bits, and the read-only rows
        // would then behave like the writable ones.
        const ChildRun run = runSettingsChild(arguments, folder(), true, childEnvironment(xdgConfigHome));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.output), dir.filePath(expected) + QLatin1Char('\n') + dir.filePath(readFrom) + QLatin1Char('\n'));
    }

    // An installed copy that another user ran before: the first start of this
    // user carries on from that file, and every later one from the user's own.
    void readOnlyFolderKeepsSettings()
    {
        QDir dir(folder());
        QVERIFY(dir.mkdir(QStringLiteral("bin")) && dir.mkdir(QStringLiteral("home")));
        const QString designed = dir.filePath(QStringLiteral("bin/quorvel.ini"));
        // The comment line and the section [Other] are not the program's; they show whether the
        // first save carries the whole file over or only its own keys.
        const QByteArray left = "; left by an earlier run\n[Data]\nXPOS=100\nYPOS=200\nSAVEPATH=/held\nCOMBO0=ls\nCOMBO1=pwd\n[Other]\nA=b\n";
        QVERIFY(writeFile(designed, left));
        QVERIFY(setMode(dir.filePath(QStringLiteral("bin")), 0555) && ownedByOtherUser(dir.filePath(QStringLiteral("home")), 0755));
        const QStringList arguments{QStringLiteral("restore-save"), dir.filePath(QStringLiteral("bin/quorvel"))};

        const ChildRun first = runSettingsChild(arguments, folder(), true, childEnvironment(QString()));
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.output, QByteArray("left=100\ntop=200\nsavepath=/held\nhistory=ls|pwd\n"));
        const QString own = dir.filePath(QStringLiteral("home/.config/quorvel/quorvel.ini"));
        // Known keys keep their places and get new values; LASTCPATH, WIDTH, HEIGHT and PANEZOOM
        // were missing and are added at the end of [Data], before [Other]. LASTCPATH is the test
        // folder, because the child runs there.
        QCOMPARE(readFile(own), "; left by an earlier run\n[Data]\nXPOS=111\nYPOS=222\nSAVEPATH=/held\nCOMBO0=ls\nCOMBO1=pwd\nLASTCPATH="
                                    + QFile::encodeName(folder()) + "\nWIDTH=5055\nHEIGHT=3735\nPANEZOOM=0\n[Other]\nA=b\n");
        // The mask takes off the file type and leaves the permissions with the set-id and sticky
        // bits. Neither the file nor the folder made for it may be open to others.
        QCOMPARE(int(statusOf(own)->st_mode & 07777), 0600);
        QCOMPARE(int(statusOf(QFileInfo(own).path())->st_mode & 07777), 0700);
        QCOMPARE(readFile(designed), left);

        // The designed file still says 100 and 200, so 111 and 222 can only come from the user's
        // own file written by the first run.
        const ChildRun second = runSettingsChild(arguments, folder(), true, childEnvironment(QString()));
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.output.startsWith("left=111\ntop=222\nsavepath=/held\nhistory=ls|pwd\n"), second.output);
        QCOMPARE(readFile(designed), left);
    }

    // The INI routines

    void readBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("abc") << QStringLiteral("abc");
        QTest::newRow("spaces around") << QByteArray("   a b   ") << QStringLiteral("a b");
        QTest::newRow("spaces only") << QByteArray("     ") << QString();
        QTest::newRow("quotes kept") << QByteArray("\"a b\" c") << QStringLiteral("\"a b\" c");
        // The part with the NUL is given with its length, because a QByteArray made from the
        // literal alone would end at the NUL.
        QTest::newRow("cut at the first NUL, far in") << QByteArray(2000, 'x') + QByteArray("\0cd", 3) << QString(2000, QLatin1Char('x'));
        QTest::newRow("cut at the first NUL") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
        // The literal is split so that the letter b is not taken as a further digit of the
        // hexadecimal escape. The invalid byte alone turns into U+FFFD; the letters around it
        // stay.
        QTest::newRow("invalid UTF-8") << QByteArray("a\xFF" "b") << QStringLiteral("a\uFFFDb");
    }

    void readBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        QVERIFY(writeFile(m_ini, "[Data]\nK=" + stored + "\n"));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("K")), expected);
        // Both ways of reading have to agree on trimming, NULs and bad UTF-8.
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("K")), expected);
    }

    // Values come back whole, however long: the history of long command
    // lines survives a restart.
    void longValue_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("510 bytes") << QByteArray(510, 'x') << QString(510, QLatin1Char('x'));
        QTest::newRow("511 bytes") << QByteArray(511, 'x') << QString(511, QLatin1Char('x'));
        QTest::newRow("just under a larger buffer") << QByteArray(2044, 'x') << QString(2044, QLatin1Char('x'));
        // Each of these characters takes 3 bytes in UTF-8, so 300 of them make 900 bytes. A limit
        // counted in bytes would show here while the character count looks harmless.
        QTest::newRow("Japanese beyond 510 bytes") << QString(300, QChar(0x3042)).toUtf8() << QString(300, QChar(0x3042));
        const QString emoji = QStringLiteral("😀").repeated(600);
        // 600 characters of 4 bytes make 2400 bytes. A cut after 510 bytes would fall into the
        // middle of the 128th character, since 127 of them end at byte 508, and leave a
        // replacement character.
        QTest::newRow("a 4-byte character at every buffer edge") << emoji.toUtf8() << emoji;
        // The single blank is the 510th byte and the y the 511th. The inner blank has to stay and
        // the two after the y have to go, so trimming must work on the whole value and not on
        // pieces of it.
        QTest::newRow("trailing blank after 509 bytes") << QByteArray(509, 'x') + " y  " << QString(509, QLatin1Char('x')) + QStringLiteral(" y");
        QTest::newRow("one mebibyte") << QByteArray(1024 * 1024, 'z') << QString(1024 * 1024, QLatin1Char('z'));
    }

    void longValue()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        // COMBO1 follows the long line to show that reading finds its way past it, and XPOS is
        // there so that the restore is no first start, which would skip the history.
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nCOMBO0=" + stored + "\nCOMBO1=after\n"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), expected);
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(window.history, QStringList({expected, QStringLiteral("after")}));
        settings::SaveState(window);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), expected);
    }

    void tenLongLinesStayDistinct()
    {
        FakeWindow window = designedWindow();
        // The lines differ both in their first characters and in the 600 letters after them, so
        // neither a cut value nor one stored under the wrong key can pass.
        for (int i = 0; i < 10; ++i)
            window.history += QStringLiteral("echo %1; ").arg(i) + QString(600, QLatin1Char(char('a' + i)));
        settings::SaveState(window);
        FakeWindow restored = designedWindow();
        settings::RestoreState(restored);
        QCOMPARE(restored.history, window.history);
    }

    void missingFileReadsEmptyAndFirstWriteCreatesIt()
    {
        for (const QString &key : {QStringLiteral("XPOS"), QStringLiteral("LASTCPATH"), QStringLiteral("COMBO0")})
            QCOMPARE(ReadSetting(QStringLiteral("Data"), key), QString());
        // Reading must leave no empty file behind; the file appears with the first write, which
        // also has to write the section header.
        QVERIFY(!QFileInfo::exists(m_ini));
        mod_RGN_Proc::PutIniString(QStringLiteral("Data"), QStringLiteral("XPOS"), QStringLiteral("452"));
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=452\n"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("XPOS")), QStringLiteral("452"));
    }

    void writeReplacesInPlace()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nYPOS=2\nCOMBO0=ls\n"));
        WriteSetting(QStringLiteral("Data"), QStringLiteral("YPOS"), QStringLiteral("ディレクトリ"));
        // The other lines keep their order and content. The new value is longer in bytes than the
        // old one, so the rest of the file has to move and not be overwritten.
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=1\nYPOS=ディレクトリ\nCOMBO0=ls\n"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("YPOS")), QStringLiteral("ディレクトリ"));
    }

    void lineBreakInValueAddsNoKey()
    {
        // The line break is stored as a blank, which keeps the entry on one line. Written as it
        // is, its second half would be read as the key XPOS and move the window.
        WriteSetting(QStringLiteral("Data"), QStringLiteral("COMBO0"), QStringLiteral("echo a\nXPOS=9"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), QStringLiteral("echo a XPOS=9"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("XPOS")), QString());
    }

    // Number text

    void positionText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 452.0f << QStringLiteral("452");
        QTest::newRow("negative whole") << -200.0f << QStringLiteral("-200");
        QTest::newRow("zero") << 0.0f << QStringLiteral("0");
        // The sign of a negative zero is dropped, so the file does not get "-0".
        QTest::newRow("negative zero") << -0.0f << QStringLiteral("0");
        QTest::newRow("large whole") << 16777216.0f << QStringLiteral("16777216");
        // Whole numbers are written out in full, without an exponent. 10000000000 can be held
        // exactly in a float, so the text has no rounding in it.
        QTest::newRow("huge whole") << 1e10f << QStringLiteral("10000000000");
        QTest::newRow("half") << 452.5f << QStringLiteral("452.5");
        QTest::newRow("negative fraction") << -1.25f << QStringLiteral("-1.25");
        QTest::newRow("tenth") << 0.1f << QStringLiteral("0.1");
        QTest::newRow("seven digits") << 1.0f / 3.0f << QStringLiteral("0.3333333");
        QTest::newRow("seven digits with whole part") << 1234.567f << QStringLiteral("1234.567");
        // Seven digits are counted over the whole number: five before the point leave two behind
        // it, so 12345.678 becomes 12345.68.
        QTest::newRow("rounded to seven digits") << 12345.678f << QStringLiteral("12345.68");
    }

    void positionText()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(settings::PositionText(value), text);
    }

    void positionTextIgnoresTheLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Copied into a string, because a later setlocale may overwrite the text its earlier
        // result points to. With a null locale the call only asks for the current one.
        const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
        const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        const QString text = settings::PositionText(452.5f);
        const float number = settings::ReadPositionNumber(QStringLiteral("452.5"));
        // Both locales are put back before the comparisons, since a failing QCOMPARE returns from
        // the test and would leave the German ones to the tests after it.
        std::setlocale(LC_NUMERIC, savedNumeric.c_str());
        QLocale::setDefault(saved);
        QCOMPARE(text, QStringLiteral("452.5"));
        QCOMPARE(number, 452.5f);
        if (!german)
            qInfo("no de_DE.UTF-8 C locale here; only Qt's default locale was German");
    }

    void readPositionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("number");
        QTest::newRow("whole") << QStringLiteral("452") << 452.0f;
        QTest::newRow("negative") << QStringLiteral("-200") << -200.0f;
        QTest::newRow("plus sign") << QStringLiteral("+5") << 5.0f;
        QTest::newRow("fraction") << QStringLiteral("12.5") << 12.5f;
        QTest::newRow("no whole part") << QStringLiteral(".5") << 0.5f;
        QTest::newRow("no fraction digits") << QStringLiteral("5.") << 5.0f;
        QTest::newRow("second point ends it") << QStringLiteral("12.5.3") << 12.5f;
        QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0f;
        QTest::newRow("signed exponent") << QStringLiteral("25E-1") << 2.5f;
        // An exponent counts only with digits after it. Otherwise the number ends before the e and
        // what was read so far stands, here 7.
        QTest::newRow("exponent without digits") << QStringLiteral("7e") << 7.0f;
        QTest::newRow("exponent sign without digits") << QStringLiteral("7e+x") << 7.0f;
        QTest::newRow("trailing text") << QStringLiteral("12px") << 12.0f;
        QTest::newRow("comma is no point") << QStringLiteral("1,5") << 1.0f;
        QTest::newRow("word") << QStringLiteral("left") << 0.0f;
        QTest::newRow("empty") << QString() << 0.0f;
        QTest::newRow("sign alone") << QStringLiteral("-") << 0.0f;
        QTest::newRow("point alone") << QStringLiteral(".") << 0.0f;
        // This function does not skip blanks. In the settings file they do no harm, as ReadSetting
        // trims a value before it is turned into a number.
        QTest::newRow("leading blank") << QStringLiteral(" 5") << 0.0f;
        // Too small a number quietly becomes 0, while one that is too large throws, as
        // readPositionNumberBeyondSinglePrecision expects.
        QTest::newRow("too small to tell from zero") << QStringLiteral("1e-999") << 0.0f;
    }

    void readPositionNumber()
    {
        QFETCH(QString, text);
        QFETCH(float, number);
        QCOMPARE(settings::ReadPositionNumber(text), number);
    }

    void readPositionNumberBeyondSinglePrecision_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("beyond a double") << QStringLiteral("1e999");
        // A double can hold -1e39 but a float ends near 3.4e38, so the range has to be checked for
        // the float and not only while the text is read.
        QTest::newRow("beyond a single") << QStringLiteral("-1e39");
        QTest::newRow("many digits") << QString(400, QLatin1Char('9'));
    }

    void readPositionNumberBeyondSinglePrecision()
    {
        QFETCH(QString, text);
        // Only the fact that it throws matters, not the type. A restore relies on it to skip this
        // one step and leave the edge where it was, as the last row of firstStartTest shows.
        QVERIFY_THROWS_EXCEPTION(std::exception, settings::ReadPositionNumber(text));
    }

    // Centring

    void centredEdge_data()
    {
        // The difference is screen minus window and is negative where the window is the larger
        // one. In these rows an exact half goes towards zero: 905 / 2 = 452.5 gives 452 and -401 /
        // 2 = -200.5 gives -200. Other fractions go to the nearest whole number: -401.5 / 2 =
        // -200.75 gives -201.
        QTest::addColumn<float>("difference");
        QTest::addColumn<float>("edge");
        QTest::newRow("905") << 905.0f << 452.0f;
        QTest::newRow("400") << 400.0f << 200.0f;
        QTest::newRow("-401") << -401.0f << -200.0f;
        QTest::newRow("-401.5") << -401.5f << -201.0f;
        QTest::newRow("400.5") << 400.5f << 200.0f;
        QTest::newRow("401.5") << 401.5f << 201.0f;
        QTest::newRow("0") << 0.0f << 0.0f;
        QTest::newRow("1") << 1.0f << 0.0f;
        QTest::newRow("-1") << -1.0f << 0.0f;
    }

    void centredEdge()
    {
        QFETCH(float, difference);
        QFETCH(float, edge);
        QCOMPARE(settings::CentredEdge(5055.0f + difference, 5055.0f), edge);
    }

    // Restore and save

    void firstStartWithoutFile()
    {
        FakeWindow window = designedWindow();
        // Room of 905 and 400 twips puts the centred window at 452 and 200, values that cannot be
        // confused with the designed 1000 and 2000.
        window.screenWidth = window.width + 905.0f;
        window.screenHeight = window.height + 400.0f;
        settings::RestoreState(window);
        QCOMPARE(window.left, 452.0f);
        QCOMPARE(window.top, 200.0f);
        QCOMPARE(window.heldPath, folder());
        QCOMPARE(window.history, QStringList());
        // A restore sets the caption twice, before and after it tries the last directory. Without
        // a file both name the start directory; laterStartRestoresEverything has two different
        // ones.
        QCOMPARE(window.captions, QStringList({m_startDirectory, m_startDirectory}));
        QCOMPARE(QDir::currentPath(), m_startDirectory);
        QVERIFY(!QFileInfo::exists(m_ini));

        window.history = QStringList{QStringLiteral("pwd"), QStringLiteral("ls")};
        settings::SaveState(window);
        QCOMPARE(readFile(m_ini), "[Data]\nXPOS=452\nYPOS=200\nLASTCPATH=" + QFile::encodeName(m_startDirectory)
                                      + "\nSAVEPATH=" + QFile::encodeName(folder()) + "\nCOMBO0=pwd\nCOMBO1=ls\nWIDTH=5055\nHEIGHT=3735\nPANEZOOM=0\n");
    }

    void firstStartTest_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::newRow("other section only") << QByteArray("[Other]\nXPOS=5\n") << true << 0.0f << 0.0f;
        // An empty XPOS alone makes it a first start: the YPOS and the history entry in the same
        // file are then ignored.
        QTest::newRow("XPOS empty") << QByteArray("[Data]\nXPOS=\nYPOS=5\nCOMBO0=ls\n") << true << 0.0f << 0.0f;
        QTest::newRow("XPOS spaces only") << QByteArray("[Data]\nXPOS=   \nYPOS=5\n") << true << 0.0f << 0.0f;
        QTest::newRow("XPOS 0") << QByteArray("[Data]\nXPOS=0\nYPOS=7\n") << false << 0.0f << 7.0f;
        // A word is not an empty value, so this is a later start. The word reads as 0, and YPOS is
        // still used.
        QTest::newRow("XPOS a word") << QByteArray("[Data]\nXPOS=left\nYPOS=7\n") << false << 0.0f << 7.0f;
        QTest::newRow("YPOS missing") << QByteArray("[Data]\nXPOS=300\n") << false << 300.0f << 0.0f;
        QTest::newRow("fractions") << QByteArray("[Data]\nXPOS=12.5px\nYPOS=-0.25\n") << false << 12.5f << -0.25f;
        // A number no position can hold fails its step: the edge stays.
        QTest::newRow("XPOS beyond range") << QByteArray("[Data]\nXPOS=1e999\nYPOS=5\n") << false << 1000.0f << 5.0f;
    }

    void firstStartTest()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, firstStart);
        QFETCH(float, left);
        QFETCH(float, top);
        QVERIFY(writeFile(m_ini, file));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        if (firstStart) {
            // The columns left and top are not used for a first start; the expected edges come
            // from the fixture's own sizes.
            QCOMPARE(firstStartSummary(window), QStringLiteral("%1 %2 %3").arg(centredLeft(window)).arg(centredTop(window)).arg(folder()));
            QCOMPARE(window.history, QStringList());
        } else {
            QCOMPARE(window.left, left);
            QCOMPARE(window.top, top);
            QCOMPARE(window.heldPath, QString()); // no SAVEPATH key
        }
    }

    // A restored position stays where any part of the title bar is on a
    // screen; otherwise the window is centred on the screen, as on a first
    // start. Screens in twips: the one of 28800 x 16200 unless given.
    void restoredPosition_data()
    {
        QTest::addColumn<QByteArray>("position"); // XPOS, YPOS
        QTest::addColumn<QList<QRectF>>("screens");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        const QList<QRectF> one;
        // The second screen stands to the right of the first and 3000 twips higher, so it covers
        // 28800 to 48000 across and -3000 to 7800 down. That leaves an area above the first screen
        // that belongs to none.
        const QList<QRectF> two{QRectF(0, 0, 28800, 16200), QRectF(28800, -3000, 19200, 10800)};
        QTest::newRow("on the screen") << QByteArray("1500,-45") << one << false << 1500.0f << -45.0f;
        QTest::newRow("far off the screen") << QByteArray("-99999,888888") << one << true << 0.0f << 0.0f;
        QTest::newRow("-1e9") << QByteArray("-1e9,-1e9") << one << true << 0.0f << 0.0f;
        QTest::newRow("1e10") << QByteArray("1e10,1e10") << one << true << 0.0f << 0.0f;
        // The title bar is 450 twips high, so at -450 it ends exactly at the top edge of the
        // screen. Touching the edge is not enough; the next row, at -449, has one twip showing.
        QTest::newRow("above the top: the title bar is off") << QByteArray("100,-450") << one << true << 0.0f << 0.0f;
        QTest::newRow("the title bar's lowest row still on") << QByteArray("100,-449") << one << false << 100.0f << -449.0f;
        // The window is 5055 twips wide, so at -5054 one twip of its right edge is on the screen,
        // and at -5055 none is.
        QTest::newRow("left, all but the right edge off") << QByteArray("-5054,100") << one << false << -5054.0f << 100.0f;
        QTest::newRow("left, wholly off") << QByteArray("-5055,100") << one << true << 0.0f << 0.0f;
        QTest::newRow("right, at the last column") << QByteArray("28799,100") << one << false << 28799.0f << 100.0f;
        QTest::newRow("right, past the screen") << QByteArray("28800,100") << one << true << 0.0f << 0.0f;
        QTest::newRow("below the screen") << QByteArray("100,16200") << one << true << 0.0f << 0.0f;
        QTest::newRow("on a second screen") << QByteArray("30000,-2000") << two << false << 30000.0f << -2000.0f;
        QTest::newRow("in the gap above the first screen") << QByteArray("1000,-2000") << two << true << 0.0f << 0.0f;
        // Words read as 0, and a window at 0, 0 is on the screen, so this one is not centred.
        QTest::newRow("no number: 0, 0") << QByteArray("left,top") << one << false << 0.0f << 0.0f;
    }

    void restoredPosition()
    {
        QFETCH(QByteArray, position);
        QFETCH(QList<QRectF>, screens);
        QFETCH(bool, centred);
        QFETCH(float, left);
        QFETCH(float, top);
        const QList<QByteArray> xy = position.split(',');
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=" + xy[0] + "\nYPOS=" + xy[1] + "\nSAVEPATH=/held\nCOMBO0=ls\n"));
        FakeWindow window = designedWindow();
        window.screens = screens;
        settings::RestoreState(window);
        QCOMPARE(window.left, centred ? centredLeft(window) : left);
        QCOMPARE(window.top, centred ? centredTop(window) : top);
        // Only the position is as on a first start.
        QCOMPARE(window.heldPath, QStringLiteral("/held"));
        QCOMPARE(window.history, QStringList{QStringLiteral("ls")});
    }

    // A window opens within the available area of its screen, shrunk to fit
    // where it must but never below what its controls need (1500 x 1500
    // here), and comes back at the size it was left at where that fits the
    // screen. Twips at 288 dpi: a 640 x 480 screen is 3200 x 2400; the
    // designed window 5055 x 3735.
    void windowWithinTheScreen_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: a first start
        QTest::addColumn<QRectF>("screen");
        QTest::addColumn<QRectF>("area");     // empty: the whole screen
        QTest::addColumn<QSizeF>("smallest");
        QTest::addColumn<QRectF>("window");
        const QRectF small(0, 0, 3200, 2400);
        const QRectF large(0, 0, 28800, 16200);
        const QRectF whole;
        const QSizeF smallest(1500, 1500);
        QTest::newRow("first start, larger than the screen") << QByteArray() << small << whole << smallest << QRectF(0, 0, 3200, 2400);
        QTest::newRow("first start, larger than the area under a panel") << QByteArray() << small << QRectF(0, 150, 3200, 2250) << smallest << QRectF(0, 150, 3200, 2250);
        QTest::newRow("first start, smaller than the screen: centred") << QByteArray() << large << whole << smallest << QRectF(11872, 6232, 5055, 3735);
        // The title bar reaches from -660 to -210 and is off the screen, so the window is centred;
        // being larger than the screen it is also shrunk, which leaves it filling the screen.
        QTest::newRow("the saved position of the fault: title bar off") << QByteArray("XPOS=-930\nYPOS=-660\n") << small << whole << smallest << QRectF(0, 0, 3200, 2400);
        QTest::newRow("title bar on, the window larger than the screen") << QByteArray("XPOS=-500\nYPOS=100\n") << small << whole << smallest << QRectF(0, 0, 3200, 2400);
        // The smallest size wins over the screen. The window then starts at 0, 0, so that its
        // title bar and top left corner can be reached.
        QTest::newRow("controls need more than the screen") << QByteArray() << small << whole << QSizeF(4000, 3000) << QRectF(0, 0, 4000, 3000);
        // Just 55 twips of its width are still on the screen, but the window as such fits there,
        // so it is not pulled back.
        QTest::newRow("fits the screen: left where it was") << QByteArray("XPOS=-5000\nYPOS=100\n") << large << whole << smallest << QRectF(-5000, 100, 5055, 3735);
        QTest::newRow("the size it was left at") << QByteArray("XPOS=100\nYPOS=200\nWIDTH=10500\nHEIGHT=7500\n") << large << whole << smallest << QRectF(100, 200, 10500, 7500);
        // 30000 is more than the 28800 of the screen. The saved size is taken or dropped as a
        // pair, so the HEIGHT of 7500, which would fit, goes with it.
        QTest::newRow("a size larger than the screen: designed") << QByteArray("XPOS=100\nYPOS=200\nWIDTH=30000\nHEIGHT=7500\n") << large << whole << smallest << QRectF(100, 200, 5055, 3735);
        QTest::newRow("a size below the controls' need: designed") << QByteArray("XPOS=100\nYPOS=200\nWIDTH=1000\nHEIGHT=1000\n") << large << whole << smallest << QRectF(100, 200, 5055, 3735);
        QTest::newRow("a size that is no number: designed") << QByteArray("XPOS=100\nYPOS=200\nWIDTH=wide\nHEIGHT=7500\n") << large << whole << smallest << QRectF(100, 200, 5055, 3735);
        QTest::newRow("WIDTH without HEIGHT: designed") << QByteArray("XPOS=100\nYPOS=200\nWIDTH=10500\n") << large << whole << smallest << QRectF(100, 200, 5055, 3735);
        // 3000 x 2300 fits the screen of 3200 x 2400 and is accepted. Only then is the window
        // brought into the area, which starts at 300 and is 2100 high: its top moves to 300 and
        // its height shrinks from 2300 to 2100, while its width stays.
        QTest::newRow("a size that fits the screen, not the area") << QByteArray("XPOS=0\nYPOS=0\nWIDTH=3000\nHEIGHT=2300\n") << small << QRectF(0, 300, 3200, 2100) << smallest << QRectF(0, 300, 3000, 2100);
    }

    void windowWithinTheScreen()
    {
        QFETCH(QByteArray, file);
        QFETCH(QRectF, screen);
        QFETCH(QRectF, area);
        QFETCH(QSizeF, smallest);
        QFETCH(QRectF, window);
        if (!file.isEmpty())
            QVERIFY(writeFile(m_ini, "[Data]\n" + file));
        FakeWindow fake = designedWindow();
        fake.screenWidth = float(screen.width());
        fake.screenHeight = float(screen.height());
        // Without an area the list stays empty, and the fixture then reports the whole screen as
        // available.
        if (!area.isEmpty())
            fake.areas = {area};
        fake.smallest = smallest;
        settings::RestoreState(fake);
        QCOMPARE(QRectF(fake.left, fake.top, fake.width, fake.height), window);
    }

    // The save writes no position that leaves the title bar on every screen
    // off: the one the next start would open at instead, centred. The size
    // and the pane's zoom come after the designed keys.
    void savedPosition_data()
    {
        QTest::addColumn<QPointF>("standing");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("on the screen") << QPointF(100, -400) << QByteArray("XPOS=100\nYPOS=-400\n");
        // The title bar would end at -50, above the screen. The window of 4000 x 2500 on the 5000
        // x 3000 screen is centred instead: 1000 / 2 = 500 and 500 / 2 = 250.
        QTest::newRow("title bar above the screen") << QPointF(100, -500) << QByteArray("XPOS=500\nYPOS=250\n");
        QTest::newRow("off to the left, as the fault left it") << QPointF(-5100, 100) << QByteArray("XPOS=500\nYPOS=250\n");
    }

    void savedPosition()
    {
        QFETCH(QPointF, standing);
        QFETCH(QByteArray, saved);
        FakeWindow window = designedWindow();
        window.screenWidth = 5000;
        window.screenHeight = 3000;
        window.left = float(standing.x());
        window.top = float(standing.y());
        window.width = 4000;
        window.height = 2500;
        window.zoom = -2;
        settings::SaveState(window);
        const QByteArray file = readFile(m_ini);
        QVERIFY2(file.startsWith("[Data]\n" + saved), file.constData());
        // Start and end of the file are compared apart, because the lines between them hold the
        // current directory and the folder of this run.
        QVERIFY2(file.endsWith("\nWIDTH=4000\nHEIGHT=2500\nPANEZOOM=-2\n"), file.constData());
    }

    void paneZoomRestored_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("zoom");
        QTest::newRow("a step") << QByteArray("3") << 3;
        QTest::newRow("smaller") << QByteArray("-2") << -2;
        QTest::newRow("no number") << QByteArray("big") << 0;
        QTest::newRow("missing") << QByteArray() << 0;
    }

    void paneZoomRestored()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, zoom);
        // An empty value stands for a missing key here, not for "PANEZOOM=" with nothing behind
        // it. XPOS keeps the restore from being a first start.
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\n" + (value.isEmpty() ? QByteArray() : "PANEZOOM=" + value + '\n')));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(window.zoom, zoom);
    }

    void laterStartRestoresEverything()
    {
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("work dir")));
        // Resolved through any links, because it is compared with the directory the process
        // reports after the change.
        const QString workDirectory = QDir(m_dir->filePath(QStringLiteral("work dir"))).canonicalPath();
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1500\nYPOS=-45\nLASTCPATH=" + QFile::encodeName(workDirectory)
                                     + "\nSAVEPATH=/srv/held path\nCOMBO0=echo \"a b\"\nCOMBO1=ls\nCOMBO2=cd /\n"));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(window.left, 1500.0f);
        QCOMPARE(window.top, -45.0f);
        QCOMPARE(platform::CurrentDirectory(), workDirectory);
        QCOMPARE(window.captions, QStringList({m_startDirectory, workDirectory}));
        QCOMPARE(window.heldPath, QStringLiteral("/srv/held path"));
        QCOMPARE(window.history, QStringList({QStringLiteral("echo \"a b\""), QStringLiteral("ls"), QStringLiteral("cd /")}));
    }

    void restoreThenSaveRoundTrip()
    {
        FakeWindow window = designedWindow();
        window.left = 452.5f;
        window.top = -200.0f;
        window.heldPath = QStringLiteral("/home/ユーザー");
        window.history = QStringList{QStringLiteral("  padded  "), QStringLiteral("x = 1 ; y")};
        settings::SaveState(window);

        FakeWindow restored = designedWindow();
        settings::RestoreState(restored);
        QCOMPARE(restored.left, 452.5f);
        QCOMPARE(restored.top, -200.0f);
        QCOMPARE(restored.heldPath, window.heldPath);
        // The blanks around the first entry are lost in reading, while those inside an entry stay.
        QCOMPARE(restored.history, QStringList({QStringLiteral("padded"), QStringLiteral("x = 1 ; y")}));
        QCOMPARE(QDir::currentPath(), m_startDirectory);
    }

    // Where the window system cannot tell the position (Wayland), the save
    // writes XPOS and YPOS as the restore read them, wherever the window
    // seems to stand; a first start writes the position it opened at, so
    // that the next start is no first start. Where it can, the position
    // where the window stands is saved.
    void unknownPositionWrittenAsRead_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QByteArray>("settings"); // null: no file
        QTest::addColumn<QString>("left");        // null: where it opened
        QTest::addColumn<QString>("top");
        const QString opened;
        QTest::newRow("read") << false << QByteArray("[Data]\nXPOS=1500\nYPOS=3000\n") << "1500" << "3000";
        QTest::newRow("off every screen") << false << QByteArray("[Data]\nXPOS=-90000\nYPOS=250000\n") << "-90000"
                                          << "250000";
        // The text is kept, not the number: "07" is written back as "07" and not as 7. Only the
        // blanks around a value go, as in any reading.
        QTest::newRow("as another program wrote it") << false << QByteArray("[Data]\nXPOS=  1500.5 \nYPOS=07\n")
                                                     << "1500.5" << "07";
        QTest::newRow("a first start") << false << QByteArray() << opened << opened;
        QTest::newRow("known") << true << QByteArray("[Data]\nXPOS=1500\nYPOS=3000\n") << "7027" << "5565";
    }
    void unknownPositionWrittenAsRead()
    {
        QFETCH(bool, known);
        // This variable does not hide the namespace of the same name in the calls below, because a
        // name before :: is looked up among namespaces and types only.
        QFETCH(QByteArray, settings);
        QFETCH(QString, left);
        QFETCH(QString, top);
        // Asks for null and not for empty, since the null byte array of the first start row means
        // that there is no file.
        if (!settings.isNull())
            QVERIFY(writeFile(m_ini, settings));
        FakeWindow window = designedWindow();
        window.knowsPosition = known;
        settings::RestoreState(window);
        // Must be taken before the fields are overwritten: these are the edges the restore opened
        // the window at, which a first start has to save.
        const QString openedLeft = settings::PositionText(window.left);
        const QString openedTop = settings::PositionText(window.top);
        // Moves the window away from both the read and the opened position, so it shows which of
        // the three the save takes. With a known position it is this one, 7027 and 5565.
        window.left = 7027.0f;
        window.top = 5565.0f;
        settings::SaveState(window);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("XPOS")), left.isNull() ? openedLeft : left);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("YPOS")), top.isNull() ? openedTop : top);
        QVERIFY(!ReadSetting(QStringLiteral("Data"), QStringLiteral("XPOS")).isEmpty());
    }

    void historyKeysWithGaps()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nYPOS=2\nCOMBO0=a\nCOMBO1=\nCOMBO2=b\n"));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(window.history, QStringList({QStringLiteral("a"), QStringLiteral("b")}));

        settings::SaveState(window);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), QStringLiteral("a"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO1")), QStringLiteral("b"));
        // The history is now a and b, and the save writes COMBO0 and COMBO1 only. Keys beyond the
        // last entry keep what they held, so the next start reads b twice.
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO2")), QStringLiteral("b"));

        FakeWindow next = designedWindow();
        settings::RestoreState(next);
        QCOMPARE(next.history, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")}));
    }

    void historyEntriesTrimmed()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nCOMBO0=  ls -l  \nCOMBO1=     \nCOMBO2=pwd\n"));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(window.history, QStringList({QStringLiteral("ls -l"), QStringLiteral("pwd")}));
    }

    void historyReadsTenKeys()
    {
        QByteArray file = "[Data]\nXPOS=1\n";
        // COMBO10 is written first and COMBO0 last. The history must follow the numbers of the
        // keys, not their order in the file, and end with COMBO9.
        for (int i = 10; i >= 0; --i)
            file += "COMBO" + QByteArray::number(i) + "=line " + QByteArray::number(i) + '\n';
        QVERIFY(writeFile(m_ini, file));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(window.history.size(), 10);
        QCOMPARE(window.history.first(), QStringLiteral("line 0"));
        QCOMPARE(window.history.last(), QStringLiteral("line 9"));
    }

    void historyKeptWhileXposMissing()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nCOMBO0=old 0\nCOMBO1=old 1\nCOMBO2=old 2\n"));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        // Without XPOS this is a first start, which loads no history but must not clear it in the
        // file either. The save then writes XPOS and one entry, so the next start finds the two
        // older ones again.
        QCOMPARE(window.history, QStringList());
        window.history = QStringList{QStringLiteral("new 0")};
        settings::SaveState(window);

        FakeWindow next = designedWindow();
        settings::RestoreState(next);
        QCOMPARE(next.history, QStringList({QStringLiteral("new 0"), QStringLiteral("old 1"), QStringLiteral("old 2")}));
    }

    void lastDirectory_data()
    {
        QTest::addColumn<QByteArray>("lastcpath");
        QTest::addColumn<QString>("expected"); // relative to the test folder; empty: where the test started
        QTest::newRow("existing folder") << QByteArray("<folder>/sub") << QStringLiteral("sub");
        QTest::newRow("missing folder") << QByteArray("<folder>/gone") << QString();
        QTest::newRow("a file") << QByteArray("<folder>/quorvel.ini") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("drive letter") << QByteArray("D:\\Tools") << QString();
        // The folder sub does exist in the test folder, but a path that is not absolute is not
        // tried, so the directory stays the same.
        QTest::newRow("relative path fails the drive") << QByteArray("sub") << QString();
    }

    void lastDirectory()
    {
        QFETCH(QByteArray, lastcpath);
        QFETCH(QString, expected);
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("sub")));
        const QString canonicalFolder = QDir(folder()).canonicalPath();
        // The placeholder is filled in here because the rows are made before init() has created
        // the folder.
        lastcpath.replace("<folder>", QFile::encodeName(canonicalFolder));
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nLASTCPATH=" + lastcpath + "\n"));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        const QString directory = expected.isEmpty() ? m_startDirectory : canonicalFolder + QLatin1Char('/') + expected;
        QCOMPARE(platform::CurrentDirectory(), directory);
        QCOMPARE(window.captions.last(), directory);
        // A directory that cannot be entered stops only its own step; the position is restored all
        // the same.
        QCOMPARE(window.left, 1.0f);
    }

    void failingStepIsSkipped()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=10\nYPOS=20\nSAVEPATH=/held\nCOMBO0=ls\n"));
        FakeWindow window = designedWindow();
        window.leftFails = true;
        settings::RestoreState(window);
        // The refused move leaves the designed edge. The other values show that the steps after it
        // still ran.
        QCOMPARE(window.left, 1000.0f);
        QCOMPARE(window.top, 20.0f);
        QCOMPARE(window.heldPath, QStringLiteral("/held"));
        QCOMPARE(window.history, QStringList{QStringLiteral("ls")});
        QCOMPARE(window.captions.size(), 2);
    }

    void saveWhileCurrentDirectoryIsGone()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nLASTCPATH=/old\n"));
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("doomed")));
        QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("doomed"))));
        // Linux lets an empty folder be removed while a process stands in it; from then on the
        // process has no current directory to ask for.
        QVERIFY(QDir(folder()).rmdir(QStringLiteral("doomed")));
        FakeWindow window = designedWindow();
        window.left = 5.0f;
        window.heldPath = QStringLiteral("/held");
        window.history = QStringList{QStringLiteral("ls")};
        settings::SaveState(window);
        // LASTCPATH keeps its old value because there is no new one to write, and the rest is
        // saved. The two keys that were there stay in place, and the new ones follow in the order
        // of the save.
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=5\nLASTCPATH=/old\nYPOS=2000\nSAVEPATH=/held\nCOMBO0=ls\nWIDTH=5055\nHEIGHT=3735\nPANEZOOM=0\n"));
    }

    // Damaged settings files: the start goes on with what could be read, and
    // the save rewrites only the program's own keys.

    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<float>("left");
        QTest::addColumn<QStringList>("history");

        QByteArray binary;
        // 167 is odd, so in each run of 256 steps every byte value comes up once, 32 times in all.
        // The bytes thus include NULs, CRs and line feeds, and the header behind them must still
        // be found.
        for (int i = 0; i < 8192; ++i)
            binary += char((i * 167 + 13) % 256);
        QTest::newRow("binary bytes") << binary + "\n[Data]\nXPOS=100\nCOMBO0=ls\n" << false << 100.0f << QStringList{QStringLiteral("ls")};
        QTest::newRow("NULs") << QByteArray("[Other]\nX=\0\0\n[Data]\nXPOS=1\0 23\nCOMBO0=a\0b\n", 40) << false << 1.0f << QStringList{QStringLiteral("a")};
        QTest::newRow("CR-only line ends") << QByteArray("[Data]\rXPOS=120\rYPOS=240\rCOMBO0=ls\r") << false << 120.0f << QStringList{QStringLiteral("ls")};
        // There is no XPOS in it, so it counts as a first start; the save then has to add its
        // section behind the 50 MB and not in place of them.
        QTest::newRow("50 MB without line breaks") << QByteArray(50 * 1024 * 1024, 'x') << true << 0.0f << QStringList();
        QTest::newRow("50 MB value") << "[Data]\nXPOS=7\nCOMBO0=" + QByteArray(50 * 1024 * 1024, 'y') << false << 7.0f << QStringList{QString(50 * 1024 * 1024, QLatin1Char('y'))};
    }

    void damagedFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, firstStart);
        QFETCH(float, left);
        QFETCH(QStringList, history);
        QVERIFY(writeFile(m_ini, file));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(window.left, firstStart ? centredLeft(window) : left);
        QCOMPARE(window.history, history);

        window.left = 4321.0f;
        window.history = QStringList{QStringLiteral("new")};
        settings::SaveState(window);
        const QByteArray saved = readFile(m_ini);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("XPOS")), QStringLiteral("4321"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), QStringLiteral("new"));
        // Only the program's own lines changed: what remains of the old file
        // once they are taken out is still there, byte for byte.
        const qsizetype dataHeader = file.indexOf("[Data]");
        // Where the old file had no [Data], all of it has to be found again at the start of the
        // new one; otherwise what stood before the header.
        const QByteArray before = dataHeader < 0 ? file : file.first(dataHeader);
        QVERIFY(saved.startsWith(before));
        if (file.contains('\r') && !file.contains('\n'))
            QVERIFY(!saved.contains('\n')); // its own line ending kept
    }

    void directoryInPlaceOfFile()
    {
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("quorvel.ini")));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        QCOMPARE(firstStartSummary(window), QStringLiteral("%1 %2 %3").arg(centredLeft(window)).arg(centredTop(window)).arg(folder()));
        settings::SaveState(window);
        QVERIFY(QFileInfo(m_ini).isDir());
        // QDir::Hidden is there so that a temporary file put into the folder would show as well.
        QCOMPARE(QDir(m_ini).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The settings went to the user's own folder instead.
        QVERIFY(readFile(m_dir->filePath(QStringLiteral("xdg/quorvel/quorvel.ini"))).startsWith("[Data]\nXPOS="));
    }

    // Files that are not settings files: the start does not wait or fail, it
    // is a first start, and the file is left exactly as it was. A settings
    // file too large to be one, or to be held in the memory left, is never
    // written over; anything but a regular file sends the settings to the
    // user's own folder. Run in a child with the memory it may use limited.
    void oddFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("memoryRoom"); // MiB the child may add to what it holds
        QTest::addColumn<bool>("savedElsewhere");
        QTest::newRow("FIFO") << QStringLiteral("fifo") << 1024 << true;
        QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero") << 1024 << true;
        QTest::newRow("folder") << QStringLiteral("folder") << 1024 << true;
        QTest::newRow("70 MB file") << QStringLiteral("70 MB") << 1024 << true;
        QTest::newRow("1.2 GB file, 1 GiB of memory left") << QStringLiteral("huge") << 1024 << true;
        // The file alone needs three times the 16 MiB that are left. It is a settings file that
        // could not be loaded, so the save gives up and goes nowhere else.
        QTest::newRow("48 MB file, 16 MiB of memory left") << QStringLiteral("large") << 16 << false;
    }

    void oddFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, memoryRoom);
        QFETCH(bool, savedElsewhere);
        const QByteArray ini = QFile::encodeName(m_ini);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(ini.constData(), 0644), 0);
        if (kind.startsWith(QLatin1String("/dev/")))
            QVERIFY(QFile::link(kind, m_ini));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(folder()).mkdir(QStringLiteral("quorvel.ini")));
        if (kind == QLatin1String("huge")) {
            QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nCOMBO0=old\n"));
            // Lengthens the file to 1200 MiB of zero bytes behind the real settings without
            // writing them. The line COMBO0=old would show in the child's history if the start of
            // the file were used.
            QCOMPARE(::truncate(ini.constData(), off_t(1200) * 1024 * 1024), 0);
        }
        if (kind == QLatin1String("large"))
            QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nCOMBO0=old\n; " + QByteArray(48 * 1024 * 1024, 'x') + '\n'));
        if (kind == QLatin1String("70 MB"))
            QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nCOMBO0=old\n; " + QByteArray(70 * 1000 * 1000, 'x') + '\n'));
        const QString before = kindOf(m_ini);

        const QStringList arguments{QStringLiteral("restore-save"), m_executable, QString::number(memoryRoom)};
        // Runs as the user of the test, since memory and file type are at stake here and not
        // modes. The last argument limits what the child may add to the memory it holds at its
        // start.
        const ChildRun run = runSettingsChild(arguments, folder(), false, childEnvironment());
        QCOMPARE(run.exitCode, 0);
        FakeWindow expected = designedWindow();
        // Even the files that begin with valid settings have to give the values of a first start,
        // with an empty history. The child's window has the same designed sizes as the one made
        // here.
        QCOMPARE(run.output, QStringLiteral("left=%1\ntop=%2\nsavepath=%3\nhistory=\n")
                                 .arg(centredLeft(expected)).arg(centredTop(expected)).arg(folder()).toUtf8());
        QCOMPARE(kindOf(m_ini), before);
        const QString own = m_dir->filePath(QStringLiteral("xdg/quorvel/quorvel.ini"));
        if (!savedElsewhere) {
            QVERIFY(!QFileInfo::exists(own));
            // The Japanese part says that saving was not possible. The message has to name the
            // file as well, so the user knows which one it is about.
            QVERIFY2(run.errors.contains(QFile::encodeName(m_ini)) && run.errors.contains("保存できませんでした"), run.errors);
            return;
        }
        // Saved beside it, said so, and read from there at the next start.
        QVERIFY(readFile(own).startsWith("[Data]\nXPOS=111\nYPOS=222\n"));
        // The message says that the first file cannot be read, is left as it is, and that the
        // settings go to the second. It is compared whole, so further output on standard error
        // fails the test.
        QCOMPARE(QString::fromUtf8(run.errors), QStringLiteral("quorvel: %1 を読めないため、そのままにして設定を %2 に保存します\n").arg(m_ini, own));
        // Without the third argument the child sets no memory limit. It has to find 111 and 222 in
        // the user's own file while the odd one is still in its place.
        const ChildRun next = runSettingsChild({QStringLiteral("restore-save"), m_executable}, folder(), false, childEnvironment());
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(next.output.startsWith("left=111\ntop=222\n"), next.output);
        QCOMPARE(kindOf(m_ini), before);
    }

    // The file stays the one it was however it is linked: run as root over a
    // file with a second link or behind a symbolic link, and as the second
    // user where it may write its file but not the folder.
    void keepsTheFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("asOtherUser");
        QTest::newRow("a second hard link") << QStringLiteral("hardlink") << false;
        QTest::newRow("a symbolic link") << QStringLiteral("symlink") << false;
        QTest::newRow("own file in its own folder that it cannot write") << QStringLiteral("folder") << true;
    }

    void keepsTheFile()
    {
        QFETCH(QString, setup);
        QFETCH(bool, asOtherUser);
        const QByteArray content = "[Data]\nXPOS=100\nYPOS=200\nCOMBO0=ls\n";
        QString path = m_ini;
        QString executable = m_executable;
        if (setup == QLatin1String("folder")) {
            // An installed copy; the user's own file in an own folder made
            // read-only.
            QVERIFY(QDir(folder()).mkpath(QStringLiteral("bin")) && QDir(folder()).mkpath(QStringLiteral("xdg/quorvel")));
            executable = m_dir->filePath(QStringLiteral("bin/quorvel"));
            path = m_dir->filePath(QStringLiteral("xdg/quorvel/quorvel.ini"));
        }
        const auto held = testfiles::holdFile(path, setup == QLatin1String("folder") ? QStringLiteral("owner") : setup, content);
        QVERIFY(held);
        if (setup == QLatin1String("folder")) {
            // Set after the file was put there. The folder of the settings file stays with the
            // user of the test at mode 0755, so the child can enter it but cannot make a new file
            // and rename it over the old one; it has to write the file itself.
            QVERIFY(setMode(m_dir->filePath(QStringLiteral("bin")), 0555));
            QVERIFY(setMode(m_dir->filePath(QStringLiteral("xdg/quorvel")), 0755));
        }

        if (asOtherUser) {
            const ChildRun run = runSettingsChild({QStringLiteral("restore-save"), executable}, folder(), true, childEnvironment());
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.output.startsWith("left=100\ntop=200\n"), run.output);
        } else {
            FakeWindow window = designedWindow();
            settings::RestoreState(window);
            QCOMPARE(window.history, QStringList{QStringLiteral("ls")});
            window.left = 111.0f;
            settings::SaveState(window);
        }

        QVERIFY2(readFile(held->file).startsWith("[Data]\nXPOS=111\n"), readFile(held->file).constData());
        // The content did change, and still nothing may be reported: a save that put a new file in
        // the place of the old one would break the second link or turn the symbolic link into a
        // plain file.
        const QStringList changes = testfiles::changesOf(*held);
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QStringLiteral(", "))));
    }

    // A settings file beside the executable that another user owns, or may
    // write, or reaches through a link of theirs, is neither read nor
    // written: root, running the copy, keeps its settings in its own file,
    // says so on standard error, and reads them from there the next time.
    void designedFileOfAnotherUser_data()
    {
        QTest::addColumn<QString>("setup");
        // The phrases say, in turn, that the file belongs to another user, that other users can
        // write to it, and that it is a symbolic link placed by another user. They must match the
        // program's messages to the letter.
        QTest::addColumn<QString>("hazard"); // after the folder
        QTest::newRow("another user's file open to all") << QStringLiteral("theirs 0666") << QStringLiteral("quorvel.ini が他のユーザーのものです");
        QTest::newRow("another user's file") << QStringLiteral("theirs 0644") << QStringLiteral("quorvel.ini が他のユーザーのものです");
        QTest::newRow("the user's file open to all") << QStringLiteral("own 0666") << QStringLiteral("quorvel.ini に他のユーザーが書き込めます");
        QTest::newRow("the user's file open to its group") << QStringLiteral("own 0660") << QStringLiteral("quorvel.ini に他のユーザーが書き込めます");
        QTest::newRow("a link another user planted") << QStringLiteral("their link") << QStringLiteral("quorvel.ini は他のユーザーが置いたシンボリックリンクです");
    }

    void designedFileOfAnotherUser()
    {
        QFETCH(QString, setup);
        QFETCH(QString, hazard);
        const QByteArray theirs = "[Data]\nXPOS=5\nYPOS=6\nCOMBO0=their line\n";
        QString file = m_ini;
        if (setup == QLatin1String("their link")) {
            // Their link to a file of the user's own elsewhere.
            file = m_dir->filePath(QStringLiteral("elsewhere.ini"));
            // The link is given away, and the file it leads to, written just below, stays with the
            // user at mode 0600. So only the owner of the link can be the reason to refuse it.
            QVERIFY(QFile::link(file, m_ini) && testfiles::changeOwner(m_ini, kOtherUser, kOtherGroup));
        }
        QVERIFY(writeFile(file, theirs));
        if (setup.startsWith(QLatin1String("theirs")))
            QVERIFY(ownedByOtherUser(file, setup.endsWith(QLatin1String("0666")) ? 0666 : 0644));
        else if (setup == QLatin1String("own 0660"))
            QVERIFY(testfiles::changeOwner(file, ::geteuid(), kOtherGroup) && setMode(file, 0660));
        else
            QVERIFY(setMode(file, setup == QLatin1String("own 0666") ? 0666 : 0600));
        const auto before = statusOf(file);
        QVERIFY(before);
        const QString own = m_dir->filePath(QStringLiteral("xdg/quorvel/quorvel.ini"));
        // Says that the first path is not used and left alone, that the settings go to the second,
        // and why. All four values are filled in by one call, so a percent sign in a path is not
        // taken for a placeholder.
        const QString notice = QStringLiteral("quorvel: %1 を使わず、そのままにして設定を %2 に保存します: %3/%4\n")
                                   .arg(m_ini, own, folder(), hazard);

        const QStringList arguments{QStringLiteral("restore-save"), m_executable};
        const ChildRun first = runSettingsChild(arguments, folder(), false, childEnvironment());
        QCOMPARE(first.exitCode, 0);
        // Nothing of theirs is read: a first start.
        QVERIFY2(first.output.endsWith("history=\n") && !first.output.startsWith("left=5\n"), first.output);
        QCOMPARE(QString::fromUtf8(first.errors), notice);
        QCOMPARE(readFile(file), theirs);
        const auto after = statusOf(file);
        // The same inode means that the file was not replaced by a new one with equal content;
        // mode and owner show that it was not taken over or closed either.
        QVERIFY(after && after->st_ino == before->st_ino && after->st_mode == before->st_mode && after->st_uid == before->st_uid);
        QVERIFY2(readFile(own).startsWith("[Data]\nXPOS=111\nYPOS=222\n"), readFile(own).constData());
        QVERIFY(!readFile(own).contains("their line"));
        QCOMPARE(int(statusOf(own)->st_mode & 07777), 0600);

        // The next start reads the user's own file.
        const ChildRun second = runSettingsChild(arguments, folder(), false, childEnvironment());
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.output.startsWith("left=111\ntop=222\n"), second.output);
        // The notice comes at each start while the file is there, not only at the first.
        QCOMPARE(QString::fromUtf8(second.errors), notice);
        QCOMPARE(readFile(file), theirs);
    }

    void newFileIsPrivate()
    {
        const mode_t saved = ::umask(022);
        FakeWindow window = designedWindow();
        window.history = QStringList{QStringLiteral("export TOKEN=secret")};
        settings::SaveState(window);
        ::umask(saved);
        // With the umask of 022 a file created in the ordinary way would get 0644, so 0600 has to
        // come from the save itself. The history may hold passwords typed on a command line.
        QCOMPARE(int(statusOf(m_ini)->st_mode & 07777), 0600);
    }

    // Run as another user than the file's owner, so the file's mode binds even
    // for root; the folder is that user's, so only the file's own mode can
    // stop the save. A file that cannot be read is left alone and the
    // settings go to the user's own file; one that cannot be written keeps
    // the old settings, and standard error says that nothing was saved.
    void fileWithoutPermission_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("restored");
        QTest::addColumn<bool>("savedToOwnFile");
        // The folder belongs to the child's user, so it could rename a new file over this one. The
        // missing write permission is respected all the same.
        QTest::newRow("no write permission") << 0444 << QByteArray("left=100\ntop=200\nsavepath=/held\nhistory=ls|pwd\n") << false;
        // Only the end of the output is compared, so the centred edges printed before it are not
        // part of the row. The placeholder stands for the folder app, which becomes the save path
        // of a first start.
        QTest::newRow("no read permission") << 0222 << QByteArray("savepath=<folder>\nhistory=\n") << true;
    }

    void fileWithoutPermission()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, restored);
        QFETCH(bool, savedToOwnFile);
        QDir dir(folder());
        QVERIFY(dir.mkdir(QStringLiteral("app")) && dir.mkdir(QStringLiteral("home")));
        QVERIFY(ownedByOtherUser(dir.filePath(QStringLiteral("app")), 0755) && ownedByOtherUser(dir.filePath(QStringLiteral("home")), 0755));
        const QString designed = dir.filePath(QStringLiteral("app/quorvel.ini"));
        const QByteArray content = "[Data]\nXPOS=100\nYPOS=200\nSAVEPATH=/held\nCOMBO0=ls\nCOMBO1=pwd\n; other\n";
        QVERIFY(writeFile(designed, content));
        // The file itself stays with the user of the test, so for the child the last digit of the
        // mode counts.
        QVERIFY(setMode(designed, mode_t(mode)));
        const QStringList arguments{QStringLiteral("restore-save"), dir.filePath(QStringLiteral("app/quorvel"))};
        const ChildRun run = runSettingsChild(arguments, folder(), true, childEnvironment(QString()));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.endsWith(restored.replace("<folder>", QFile::encodeName(dir.filePath(QStringLiteral("app"))))), run.output);
        QVERIFY(setMode(designed, 0600));
        QCOMPARE(readFile(designed), content);
        // A single entry shows that no temporary file was left behind by the attempt to save.
        QCOMPARE(entriesOf(dir.filePath(QStringLiteral("app"))), QStringList{QStringLiteral("quorvel.ini")});
        const QString own = dir.filePath(QStringLiteral("home/.config/quorvel/quorvel.ini"));
        if (savedToOwnFile) {
            QVERIFY(readFile(own).startsWith("[Data]\nXPOS=111\nYPOS=222\n"));
            QCOMPARE(QString::fromUtf8(run.errors), QStringLiteral("quorvel: %1 を読めないため、そのままにして設定を %2 に保存します\n").arg(designed, own));
        } else {
            QVERIFY(!QFileInfo::exists(own));
            // Says that the settings could not be saved to the designed file. There is no second
            // path in it, since a file that was read but cannot be written is not swapped for the
            // user's own.
            QCOMPARE(QString::fromUtf8(run.errors), QStringLiteral("quorvel: 設定を %1 に保存できませんでした\n").arg(designed));
        }
    }

    // The user's own settings file, where the designed one cannot be used,
    // must be the user's alone: a folder, link or file on its path that
    // another user owns or can write is not used. Root runs an installed
    // copy with XDG_CONFIG_HOME pointing at what the other user set up; the
    // settings then go nowhere, and standard error says so.
    void ownFileOnAnotherUsersPath_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("hazard"); // empty: the settings are saved
        QTest::newRow("another user's folder holding their link") << QStringLiteral("their folder") << QStringLiteral("their が他のユーザーのものです");
        QTest::newRow("their link in a sticky folder") << QStringLiteral("their link") << QStringLiteral("sticky/quorvel は他のユーザーが置いたシンボリックリンクです");
        QTest::newRow("their file in the user's folder") << QStringLiteral("their file") << QStringLiteral("mine/quorvel/quorvel.ini が他のユーザーのものです");
        QTest::newRow("a folder open to all") << QStringLiteral("open folder") << QStringLiteral("open に他のユーザーが書き込めます");
        QTest::newRow("the user's file open to all") << QStringLiteral("open file") << QStringLiteral("mine/quorvel/quorvel.ini に他のユーザーが書き込めます");
        // In a sticky folder only the owner of an entry, the owner of the folder or root may
        // rename or remove it. Others can thus not put their own folder in its place, and it is
        // accepted although all may write to the folder above.
        QTest::newRow("the user's folder in a sticky folder") << QStringLiteral("sticky") << QString();
        QTest::newRow("the user's link to the user's folder") << QStringLiteral("own link") << QString();
    }

    void ownFileOnAnotherUsersPath()
    {
        QFETCH(QString, setup);
        QFETCH(QString, hazard);
        QDir dir(folder());
        // mkpath makes the folders on the way too, but mode and owner are set for the last one
        // only.
        const auto mkdir = [&](const QString &name, mode_t mode, bool theirs) {
            return dir.mkpath(name) && setMode(dir.filePath(name), mode) && (!theirs || ownedByOtherUser(dir.filePath(name), mode));
        };
        // With theirs, lchown gives the link itself to the other user; chown would follow it and
        // change the folder behind it.
        const auto link = [&](const QString &target, const QString &name, bool theirs) {
            const QByteArray path = QFile::encodeName(dir.filePath(name));
            return QFile::link(dir.filePath(target), dir.filePath(name))
                   && (!theirs || ::lchown(path.constData(), kOtherUser, kOtherGroup) == 0);
        };
        // Their settings file, open to all, which root must not write.
        const QByteArray theirs = "[Data]\nXPOS=5\nCOMBO0=their line\n";
        QVERIFY(mkdir(QStringLiteral("real"), 0755, true));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("real/quorvel.ini")), theirs));
        QVERIFY(ownedByOtherUser(dir.filePath(QStringLiteral("real/quorvel.ini")), 0666));
        QString xdg;
        if (setup == QLatin1String("their folder")) {
            QVERIFY(mkdir(QStringLiteral("their"), 0755, true) && link(QStringLiteral("real"), QStringLiteral("their/quorvel"), true));
            // The slash at the end is deliberate: the message has to name the path without it,
            // which is why the expected text goes through cleanPath.
            xdg = QStringLiteral("their/");
        } else if (setup == QLatin1String("their link")) {
            QVERIFY(mkdir(QStringLiteral("sticky"), 01777, false) && link(QStringLiteral("real"), QStringLiteral("sticky/quorvel"), true));
            xdg = QStringLiteral("sticky");
        } else if (setup == QLatin1String("their file") || setup == QLatin1String("open file")) {
            QVERIFY(mkdir(QStringLiteral("mine/quorvel"), 0700, false));
            const QString file = dir.filePath(QStringLiteral("mine/quorvel/quorvel.ini"));
            // Both setups have the same content and mode 0666; only the owner differs, and so does
            // the reason that has to be given.
            QVERIFY(writeFile(file, theirs) && setMode(file, 0666));
            if (setup == QLatin1String("their file"))
                QVERIFY(ownedByOtherUser(file, 0666));
            xdg = QStringLiteral("mine");
        } else if (setup == QLatin1String("open folder")) {
            QVERIFY(mkdir(QStringLiteral("open"), 0777, false));
            xdg = QStringLiteral("open/");
        } else if (setup == QLatin1String("sticky")) {
            // The outer folder is made on the way to mine and gets its sticky mode afterwards.
            QVERIFY(mkdir(QStringLiteral("sticky/mine"), 0700, false) && setMode(dir.filePath(QStringLiteral("sticky")), 01777));
            xdg = QStringLiteral("sticky/mine");
        } else {
            QVERIFY(mkdir(QStringLiteral("mine/quorvel"), 0700, false) && link(QStringLiteral("mine"), QStringLiteral("link"), false));
            xdg = QStringLiteral("link");
        }
        // An installed copy, whose settings go to the configuration folder.
        QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("share/applications")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("share/applications/" QUORVEL_APP_ID ".desktop")), "[Desktop Entry]\n"));
        // Taken after all preparations, so any difference at the end is the work of the child.
        const QMap<QString, QString> before = treeOf(folder());

        const QStringList arguments{QStringLiteral("restore-save"), dir.filePath(QStringLiteral("bin/quorvel"))};
        const ChildRun run = runSettingsChild(arguments, folder(), false, childEnvironment(dir.filePath(xdg)));
        QCOMPARE(run.exitCode, 0);
        // Nothing of theirs is read either: a first start.
        QVERIFY2(run.output.endsWith("history=\n"), run.output);
        if (hazard.isEmpty()) {
            QCOMPARE(run.errors, QByteArray());
            // Resolved through the link of the last row, which leads to mine; the settings have to
            // be in the real folder.
            const QString own = QFileInfo(dir.filePath(xdg)).canonicalFilePath() + QStringLiteral("/quorvel/quorvel.ini");
            QVERIFY2(readFile(own).startsWith("[Data]\nXPOS=111\nYPOS=222\n"), qPrintable(own));
            QCOMPARE(int(statusOf(own)->st_mode & 07777), 0600);
            return;
        }
        // The message says that the settings are not saved to the first path, followed by the
        // reason. It names the exact folder, link or file at fault, which may lie further up than
        // the settings file.
        const QString expected = QStringLiteral("quorvel: 設定を %1 に保存しません: %2\n")
                                     .arg(QDir::cleanPath(dir.filePath(xdg)) + QStringLiteral("/quorvel/quorvel.ini"), folder() + QLatin1Char('/') + hazard);
        QCOMPARE(QString::fromUtf8(run.errors), expected);
        // The child must leave no trace at all: no new folder, no temporary file, no changed
        // owner, mode or content.
        QCOMPARE(treeOf(folder()), before);
    }

    // A restore reads the file once: what GetIniString answers during it is
    // what the file held when the restore began.
    void readingAnswersFromOneRead()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nCOMBO0=first\n"));
        {
            // The reading lasts as long as this object, so the inner block decides when it ends.
            // Behind the block the changed file is read again.
            const mod_RGN_Proc::IniFileReading reading;
            QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), QStringLiteral("first"));
            QVERIFY(writeFile(m_ini, "[Data]\nXPOS=2\nCOMBO0=second\n"));
            QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("XPOS")), QStringLiteral("1"));
            QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), QStringLiteral("first"));
        }
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("COMBO0")), QStringLiteral("second"));
    }

    // Crash safety: a child that saves in a loop is killed at random moments;
    // after every kill the file holds one whole save, the last one that ended
    // or an earlier one, never a mixture of two. QUORVEL_SETTINGS_KILLS sets
    // the number of kills (at least 200).
    void killedWhileSaving()
    {
        // A variable that is unset or no number counts as 0, so the minimum of 200 applies; 50
        // gives 200 as well, and 500 gives 500.
        const int kills = qMax(200, qEnvironmentVariableIntValue("QUORVEL_SETTINGS_KILLS"));
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("%d kills, seed %u", kills, seed);
        QRandomGenerator random(seed);
        const QByteArray directory = QFile::encodeName(platform::CurrentDirectory());

        FakeWindow start;
        setGeneration(start, 0);
        // There has to be one whole save before the first kill, because a child killed in its very
        // first save leaves the file as it found it.
        settings::SaveState(start);
        // current is the generation found in the file after the last kill, and next is the first
        // number not yet used by a child.
        long long current = 0;
        long long next = 1;
        int duringASave = 0;

        for (int kill = 0; kill < kills; ++kill) {
            QProcess child;
            child.start(settingsChildPath(), {QStringLiteral("save-loop"), m_executable, QString::number(next)});
            QVERIFY(child.waitForStarted());
            // The child prints a number before it saves that generation, so output to read means
            // that its first save is due or under way. The random wait that follows spreads the
            // kills over the steps of a save.
            QVERIFY(child.waitForReadyRead(30000)); // it is saving now
            ::usleep(random.bounded(4000u));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            const QList<QByteArray> begun = child.readAllStandardOutput().trimmed().split('\n');
            // Lines are written unbuffered, so the last one names the last save begun, even though
            // the child was killed.
            const long long last = begun.last().toLongLong();

            const QByteArray file = readFile(m_ini);
            const auto parsed = parseStrictly(file);
            QVERIFY2(parsed, qPrintable(QStringLiteral("kill %1: the file does not parse:\n%2").arg(kill).arg(QString::fromUtf8(file))));
            QCOMPARE(parsed->value("LASTCPATH"), directory);
            // The file may hold any save from the one found before up to the last begun. If the
            // child started at 5 and printed 5, 6 and 7, then 7 means that the save had ended, and
            // 6 that it was cut short. Anything older than current would be a step back.
            const long long held = wholeGeneration(*parsed, current, last);
            QVERIFY2(held >= 0, qPrintable(QStringLiteral("kill %1: not one whole save:\n%2").arg(kill).arg(QString::fromUtf8(file))));
            // The save of the last generation begun was cut short.
            if (held < last)
                ++duringASave;
            current = held;
            // Numbers begun once are not used again, so values left over from a killed save cannot
            // pass for those of a later one.
            next = last + 1;
        }
        qInfo("%d of %d kills came while a save was under way", duringASave, kills);
        // If no kill had hit a save, the checks above would have shown nothing about one that is
        // cut short.
        QVERIFY(duringASave > 0);
        // What the killed saves left behind goes at the next save.
        settings::SaveState(start);
        // A killed save can leave its temporary file in the folder; one more save has to clear
        // such files away, so only the settings file remains.
        QCOMPARE(entriesOf(folder()), QStringList{QStringLiteral("quorvel.ini")});
    }

    // Two programs that exit at the same moment: both save at once; the file
    // still parses and holds one of the two saves whole, the last one's.
    void twoProgramsExitTogether()
    {
        FakeWindow start;
        setGeneration(start, 0);
        settings::SaveState(start);
        QVERIFY(parseStrictly(readFile(m_ini)));
        for (int round = 0; round < 20; ++round) {
            // Each round has two numbers of its own: 1 and 2, then 3 and 4, up to 39 and 40. The
            // result of an earlier round can thus not be taken for one of this round.
            const long long first = 2 * round + 1;
            QProcess a;
            QProcess b;
            a.start(settingsChildPath(), {QStringLiteral("save"), m_executable, QString::number(first)});
            b.start(settingsChildPath(), {QStringLiteral("save"), m_executable, QString::number(first + 1)});
            // Both children now wait for a line on standard input, so the time they need to start
            // does not keep their saves apart.
            QVERIFY(a.waitForStarted() && b.waitForStarted());
            // Both are sent before either is waited for.
            a.write("go\n");
            b.write("go\n");
            QVERIFY(a.waitForBytesWritten() && b.waitForBytesWritten());
            a.closeWriteChannel();
            b.closeWriteChannel();
            QVERIFY(a.waitForFinished() && b.waitForFinished());
            QCOMPARE(a.exitCode(), 0);
            QCOMPARE(b.exitCode(), 0);

            const QByteArray file = readFile(m_ini);
            const auto parsed = parseStrictly(file);
            QVERIFY2(parsed, file.constData());
            // Either number will do, since the order of the two saves is open. A mixture fails,
            // and so does the state of the round before, which would mean that neither save
            // arrived.
            QVERIFY2(wholeGeneration(*parsed, first, first + 1) >= 0, file.constData());
        }
    }
};

// Creates a QCoreApplication, which applicationDirPath() needs, but no window system connection,
// so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
