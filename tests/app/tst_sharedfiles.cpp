// The built program as a user runs it, on an X server of the test's own and
// typed into through XTEST: two windows over the same files that close at
// once, and a settings file beside the executable that another user owns.
#include "console/longhistory.h"
#include "otheruser.h"
#include "sharedfolder.h"
#include "testfiles.h"
#include "xserver.h"
#include "xtyping.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

using testfiles::readFile;

// The COMBO keys of a settings file, in order, and whether they are the
// lines of one save: the keys one after another from COMBO0, each once.
std::optional<QStringList> historyKeys(const QByteArray &file)
{
    QStringList history;
    for (const QByteArray &line : file.split('\n')) {
        if (!line.startsWith("COMBO"))
            continue;
        if (line.first(line.indexOf('=') + 1) != "COMBO" + QByteArray::number(history.size()) + '=')
            return std::nullopt;
        history.append(QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
    }
    return history;
}

} // namespace

class TestSharedFiles : public QObject
{
    Q_OBJECT

    std::optional<SharedFolder> m_folder;
    QProcess m_xServer;
    QString m_display;
    QString m_program; // a copy of the built program, its settings file beside it

    QString path(const QString &name) const { return m_folder->filePath(name); }
    QString settingsFile() const { return path(QStringLiteral("quorvel.ini")); }
    QString historyFile() const { return path(QStringLiteral("data/quorvel/history")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("ComSpec"), QStringLiteral("/bin/sh"));
        return environment;
    }

    // Starts the program in folder and waits for its window; 0 when it
    // shows none.
    unsigned long startWindow(QProcess &window, XTyping &keyboard, const QString &folder)
    {
        window.setProcessEnvironment(environment());
        window.setWorkingDirectory(folder);
        window.start(m_program, {});
        if (!window.waitForStarted())
            return 0;
        return keyboard.windowOf(pid_t(window.processId()), 60000);
    }

    // Types line and Return into window, again while the file that the line
    // touches in folder is not there: a window not yet active may miss keys.
    static bool enter(XTyping &keyboard, unsigned long window, const QString &folder, const QString &touched)
    {
        const QString line = QStringLiteral("touch ") + touched;
        for (int attempt = 0; attempt < 5; ++attempt) {
            keyboard.type(window, line.toStdString() + '\r');
            for (int wait = 0; wait < 200 && !QFileInfo::exists(folder + u'/' + touched); ++wait)
                QTest::qWait(50);
            if (QFileInfo::exists(folder + u'/' + touched))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
        for (const char *name : {"home", "config", "data", "tmp", "work"})
            QVERIFY(QDir(m_folder->path()).mkdir(QString::fromLatin1(name)));
        m_program = m_folder->copyOfExecutable(QStringLiteral(QUORVEL_EXECUTABLE));
        QVERIFY(!m_program.isEmpty());
        m_display = testfiles::startXServer(m_xServer);
        QVERIFY2(!m_display.isEmpty(), "Xvfb did not start");
    }
    void cleanup()
    {
        m_xServer.terminate();
        m_xServer.waitForFinished();
        m_folder.reset();
    }

    // Two windows share the long history and the settings file. A line is
    // typed in one, then one in the other, and both are ended by one
    // kill -TERM: the long history keeps both lines, in the order they were
    // typed, and the settings file holds the whole state of one of them.
    // Three rounds, each starting from what the one before left. The history
    // an older build left readable by all is private after the first.
    void twoWindowsCloseTogether()
    {
        XTyping keyboard(m_display.toStdString());
        QVERIFY(keyboard.isValid());
        const QString work = path(QStringLiteral("work"));
        const QString historyFolder = QFileInfo(historyFile()).path();
        QVERIFY(QDir().mkpath(historyFolder) && testfiles::setMode(historyFolder, 0755));
        QVERIFY(testfiles::writeFile(historyFile(), "echo old\n") && testfiles::setMode(historyFile(), 0644));
        QStringList history{QStringLiteral("echo old")};
        QStringList combos;
        for (int round = 0; round < 3; ++round) {
            QProcess first;
            QProcess second;
            const unsigned long firstWindow = startWindow(first, keyboard, work);
            QVERIFY2(firstWindow, first.readAllStandardError().constData());
            const unsigned long secondWindow = startWindow(second, keyboard, work);
            QVERIFY2(secondWindow, second.readAllStandardError().constData());
            const QString a = QStringLiteral("a%1").arg(round);
            const QString b = QStringLiteral("b%1").arg(round);
            QVERIFY(enter(keyboard, firstWindow, work, a));
            QVERIFY(enter(keyboard, secondWindow, work, b));

            ::kill(pid_t(first.processId()), SIGTERM);
            ::kill(pid_t(second.processId()), SIGTERM);
            QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
            QCOMPARE(first.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(first.exitCode(), 0);
            QCOMPARE(second.exitCode(), 0);

            history << QStringLiteral("touch ") + a << QStringLiteral("touch ") + b;
            console::LongHistory kept(historyFile());
            kept.load();
            QCOMPARE(kept.lines(), history);
            QCOMPARE(testfiles::statusOf(historyFile())->st_mode & 07777, mode_t(0600));
            QCOMPARE(testfiles::statusOf(historyFolder)->st_mode & 07777, mode_t(0700));

            // Each window began from the list the last round left.
            const QStringList firstCombos = QStringList{QStringLiteral("touch ") + a} + combos;
            const QStringList secondCombos = QStringList{QStringLiteral("touch ") + b} + combos;
            const QByteArray settings = readFile(settingsFile());
            const std::optional<QStringList> saved = historyKeys(settings);
            QVERIFY2(saved && (*saved == firstCombos || *saved == secondCombos), settings.constData());
            QVERIFY2(settings.startsWith("[Data]\nXPOS=") && settings.endsWith('\n'), settings.constData());
            combos = *saved;
        }
    }

    // Root runs the copy; the settings file beside it belongs to another user
    // and anyone may write it. It is neither read nor written: the settings
    // go to root's own file, standard error says so, and the next start
    // reads them from there.
    void settingsFileOfAnotherUser()
    {
        XTyping keyboard(m_display.toStdString());
        QVERIFY(keyboard.isValid());
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("theirs")) && QDir(m_folder->path()).mkdir(QStringLiteral("later")));
        const QByteArray theirs = "[Data]\nXPOS=5\nYPOS=6\nLASTCPATH=" + QFile::encodeName(path(QStringLiteral("theirs")))
                                  + "\nCOMBO0=touch planted\n";
        QVERIFY(testfiles::writeFile(settingsFile(), theirs));
        QVERIFY(::chown(QFile::encodeName(settingsFile()).constData(), kOtherUser, kOtherGroup) == 0);
        QVERIFY(testfiles::setMode(settingsFile(), 0666));
        const QString own = path(QStringLiteral("config/quorvel/quorvel.ini"));
        const QByteArray notice = QStringLiteral("quorvel: %1 を使わず、そのままにして設定を %2 に保存します: %1 が他のユーザーのものです\n")
                                      .arg(settingsFile(), own)
                                      .toUtf8();

        // The first start begins in work, the next in later: the second
        // ends in work again only where it read the settings the first saved.
        for (const QString &folder : {path(QStringLiteral("work")), path(QStringLiteral("later"))}) {
            QProcess window;
            QVERIFY(startWindow(window, keyboard, folder));
            ::kill(pid_t(window.processId()), SIGTERM);
            QVERIFY(window.waitForFinished(60000));
            QCOMPARE(window.exitCode(), 0);
            const QByteArray errors = window.readAllStandardError();
            QVERIFY2(errors.contains(notice), errors.constData());
            QCOMPARE(readFile(settingsFile()), theirs);
            const auto status = testfiles::statusOf(settingsFile());
            QVERIFY(status && status->st_uid == kOtherUser && (status->st_mode & 07777) == 0666);
            const QByteArray saved = readFile(own);
            QCOMPARE(testfiles::settingsValue(saved, "LASTCPATH"), QFile::encodeName(path(QStringLiteral("work"))));
            QVERIFY2(!saved.contains("planted"), saved.constData());
            QCOMPARE(testfiles::statusOf(own)->st_mode & 07777, mode_t(0600));
        }
    }
};

QTEST_GUILESS_MAIN(TestSharedFiles)
#include "tst_sharedfiles.moc"
