#include "childprocess.h"
#include "fakewindow.h"
#include "generation.h"
#include "platform/drives.h"
#include "settings/applicationpath.h"
#include "settings/mod_rgn_proc.h"
#include "settings/mod_rgn_userfunction.h"
#include "settings/positiontext.h"
#include "settings/settingspath.h"
#include "settings/statepersistence.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using mod_RGN_UserFunction::ReadSetting;
using mod_RGN_UserFunction::WriteSetting;

namespace {

using testfiles::readFile;
using testfiles::setMode;
using testfiles::writeFile;

QSet<QByteArray> ownKeys()
{
    QSet<QByteArray> keys{"XPOS", "YPOS", "LASTCPATH", "SAVEPATH"};
    for (int i = 0; i < kGenerationHistory; ++i)
        keys.insert("COMBO" + QByteArray::number(i));
    return keys;
}

// A settings file exactly as the save writes it: the header, then one line
// for each of the program's keys, each once, every line ended.
std::optional<QMap<QByteArray, QByteArray>> parseStrictly(const QByteArray &file)
{
    if (!file.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = file.chopped(1).split('\n');
    if (lines.first() != "[Data]")
        return std::nullopt;
    const QSet<QByteArray> keys = ownKeys();
    QMap<QByteArray, QByteArray> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        const QByteArray key = lines[i].first(qMax<qsizetype>(equals, 0));
        if (equals <= 0 || !keys.contains(key) || values.contains(key))
            return std::nullopt;
        values.insert(key, lines[i].mid(equals + 1));
    }
    if (values.size() != keys.size())
        return std::nullopt;
    return values;
}

QString firstStartSummary(const FakeWindow &window)
{
    return QStringLiteral("%1 %2 %3").arg(window.left).arg(window.top).arg(window.heldPath);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QString m_startDirectory;
    std::optional<QTemporaryDir> m_dir;
    QString m_executable; // the program as the tests pretend it is installed
    QString m_ini;

    QString folder() const { return m_dir->path(); }

    // A fixture as the main window stands before its Load.
    FakeWindow designedWindow() const
    {
        FakeWindow window;
        window.folder = settings::ApplicationFolder();
        return window;
    }

    float centredLeft(const FakeWindow &w) const { return settings::CentredEdge(w.screenWidth, w.width); }
    float centredTop(const FakeWindow &w) const { return settings::CentredEdge(w.screenHeight, w.height); }

private Q_SLOTS:
    void initTestCase() { m_startDirectory = QDir::currentPath(); }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_executable = m_dir->filePath(QStringLiteral("quorvel"));
        m_ini = m_dir->filePath(QStringLiteral("quorvel.ini"));
        settings::SetApplicationFilePathForTesting(m_executable);
    }

    void cleanup()
    {
        QVERIFY(QDir::setCurrent(m_startDirectory));
        settings::SetApplicationFilePathForTesting(QString());
        m_dir.reset();
    }

    // Settings path

    void designedPath_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("ini");
        QTest::newRow("folder") << QStringLiteral("/opt/tools/quorvel") << QStringLiteral("/opt/tools") << QStringLiteral("/opt/tools/quorvel.ini");
        QTest::newRow("root folder") << QStringLiteral("/quorvel") << QStringLiteral("/") << QStringLiteral("/quorvel.ini");
        QTest::newRow("extension dropped") << QStringLiteral("/opt/q/quorvel.bin") << QStringLiteral("/opt/q") << QStringLiteral("/opt/q/quorvel.ini");
        QTest::newRow("only the last extension") << QStringLiteral("/opt/q/quorvel.1.0") << QStringLiteral("/opt/q") << QStringLiteral("/opt/q/quorvel.1.ini");
        QTest::newRow("Japanese name") << QStringLiteral("/opt/ツール/quorvel") << QStringLiteral("/opt/ツール") << QStringLiteral("/opt/ツール/quorvel.ini");
    }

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
        settings::SetApplicationFilePathForTesting(QString());
        QCOMPARE(settings::ApplicationFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(settings::DesignedSettingsFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/tst_settings.ini"));
    }

    void writableFolderKeepsTheDesignedPath()
    {
        QCOMPARE(settings::SettingsFilePath(), m_ini);
        WriteSetting(QStringLiteral("Data"), QStringLiteral("XPOS"), QStringLiteral("1"));
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=1\n"));
    }

    void pathWorkedOutOnEveryCall()
    {
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("other")));
        WriteSetting(QStringLiteral("Data"), QStringLiteral("K"), QStringLiteral("first"));
        settings::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("other/quorvel")));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("K")), QString());
        WriteSetting(QStringLiteral("Data"), QStringLiteral("K"), QStringLiteral("second"));
        settings::SetApplicationFilePathForTesting(m_executable);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("K")), QStringLiteral("first"));
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("other/quorvel.ini"))), QByteArray("[Data]\nK=second\n"));
    }

    // An installed copy in a folder its user cannot write: run as another
    // user than the folder's owner so the folder's mode binds even for root.
    void readOnlyFolder_data()
    {
        QTest::addColumn<bool>("filePresent");
        QTest::addColumn<QString>("xdgConfigHome"); // relative to the test folder; empty: unset
        QTest::addColumn<QString>("expected");
        QTest::newRow("no file: XDG_CONFIG_HOME") << false << QStringLiteral("xdg") << QStringLiteral("xdg/quorvel/quorvel.ini");
        QTest::newRow("no file: unset, ~/.config") << false << QString() << QStringLiteral("home/.config/quorvel/quorvel.ini");
        QTest::newRow("file present: beside the executable") << true << QStringLiteral("xdg") << QStringLiteral("bin/quorvel.ini");
    }

    void readOnlyFolder()
    {
        QFETCH(bool, filePresent);
        QFETCH(QString, xdgConfigHome);
        QFETCH(QString, expected);
        QDir dir(folder());
        QVERIFY(dir.mkdir(QStringLiteral("bin")) && dir.mkdir(QStringLiteral("xdg")) && dir.mkdir(QStringLiteral("home")));
        if (filePresent)
            QVERIFY(writeFile(dir.filePath(QStringLiteral("bin/quorvel.ini")), "[Data]\n"));
        QVERIFY(setMode(folder(), 0755) && setMode(dir.filePath(QStringLiteral("bin")), 0555));
        QVERIFY(setMode(dir.filePath(QStringLiteral("xdg")), 0777) && setMode(dir.filePath(QStringLiteral("home")), 0777));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        if (xdgConfigHome.isEmpty())
            environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        else
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(xdgConfigHome));
        const QStringList executable{dir.filePath(QStringLiteral("bin/quorvel"))};
        const ChildRun run = runSettingsChild(QStringList{QStringLiteral("path")} + executable, folder(), true, environment);
        if (run.exitCode == kCannotRunChild)
            QSKIP("cannot run the settings child as another user here");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.output.trimmed()), dir.filePath(expected));
    }

    void readOnlyFolderKeepsSettings()
    {
        QDir dir(folder());
        QVERIFY(dir.mkdir(QStringLiteral("bin")) && dir.mkdir(QStringLiteral("home")));
        QVERIFY(setMode(folder(), 0755) && setMode(dir.filePath(QStringLiteral("bin")), 0555));
        QVERIFY(setMode(dir.filePath(QStringLiteral("home")), 0777));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        const QStringList arguments{QStringLiteral("restore-save"), dir.filePath(QStringLiteral("bin/quorvel"))};

        const ChildRun first = runSettingsChild(arguments, folder(), true, environment);
        if (first.exitCode == kCannotRunChild)
            QSKIP("cannot run the settings child as another user here");
        QCOMPARE(first.exitCode, 0);
        // A first start still holds the application folder.
        QVERIFY2(first.output.contains("savepath=" + QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + '\n'), first.output);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("bin/quorvel.ini"))));

        const ChildRun second = runSettingsChild(arguments, folder(), true, environment);
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.output.startsWith("left=111\ntop=222\n"), second.output);
        const QByteArray kept = readFile(dir.filePath(QStringLiteral("home/.config/quorvel/quorvel.ini")));
        QVERIFY2(kept.startsWith("[Data]\nXPOS=111\nYPOS=222\n"), kept);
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
        QTest::newRow("510 single-byte characters") << QByteArray(510, 'x') << QString(510, QLatin1Char('x'));
        QTest::newRow("longer than 510") << QByteArray(600, 'x') << QString(510, QLatin1Char('x'));
        QTest::newRow("Japanese cut at 510 bytes") << QString(300, QChar(0x3042)).toUtf8() << QString(170, QChar(0x3042));
        QTest::newRow("cut, then trimmed") << QByteArray(509, 'x') + " y" << QString(509, QLatin1Char('x'));
        QTest::newRow("cut at the first NUL") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
        QTest::newRow("invalid UTF-8") << QByteArray("a\xFF" "b") << QStringLiteral("a\uFFFDb");
    }

    void readBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        QVERIFY(writeFile(m_ini, "[Data]\nK=" + stored + "\n"));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("K")), expected);
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("K")), expected);
    }

    void missingFileReadsEmptyAndFirstWriteCreatesIt()
    {
        for (const QString &key : {QStringLiteral("XPOS"), QStringLiteral("LASTCPATH"), QStringLiteral("COMBO0")})
            QCOMPARE(ReadSetting(QStringLiteral("Data"), key), QString());
        QVERIFY(!QFileInfo::exists(m_ini));
        mod_RGN_Proc::PutIniString(QStringLiteral("Data"), QStringLiteral("XPOS"), QStringLiteral("452"));
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=452\n"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("XPOS")), QStringLiteral("452"));
    }

    void writeReplacesInPlace()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nYPOS=2\nCOMBO0=ls\n"));
        WriteSetting(QStringLiteral("Data"), QStringLiteral("YPOS"), QStringLiteral("ディレクトリ"));
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=1\nYPOS=ディレクトリ\nCOMBO0=ls\n"));
        QCOMPARE(ReadSetting(QStringLiteral("Data"), QStringLiteral("YPOS")), QStringLiteral("ディレクトリ"));
    }

    void lineBreakInValueAddsNoKey()
    {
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
        QTest::newRow("negative zero") << -0.0f << QStringLiteral("0");
        QTest::newRow("large whole") << 16777216.0f << QStringLiteral("16777216");
        QTest::newRow("huge whole") << 1e10f << QStringLiteral("10000000000");
        QTest::newRow("half") << 452.5f << QStringLiteral("452.5");
        QTest::newRow("negative fraction") << -1.25f << QStringLiteral("-1.25");
        QTest::newRow("tenth") << 0.1f << QStringLiteral("0.1");
        QTest::newRow("seven digits") << 1.0f / 3.0f << QStringLiteral("0.3333333");
        QTest::newRow("seven digits with whole part") << 1234.567f << QStringLiteral("1234.567");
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
        const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
        const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        const QString text = settings::PositionText(452.5f);
        const float number = settings::ReadPositionNumber(QStringLiteral("452.5"));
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
        QTest::newRow("exponent without digits") << QStringLiteral("7e") << 7.0f;
        QTest::newRow("exponent sign without digits") << QStringLiteral("7e+x") << 7.0f;
        QTest::newRow("trailing text") << QStringLiteral("12px") << 12.0f;
        QTest::newRow("comma is no point") << QStringLiteral("1,5") << 1.0f;
        QTest::newRow("word") << QStringLiteral("left") << 0.0f;
        QTest::newRow("empty") << QString() << 0.0f;
        QTest::newRow("sign alone") << QStringLiteral("-") << 0.0f;
        QTest::newRow("point alone") << QStringLiteral(".") << 0.0f;
        QTest::newRow("leading blank") << QStringLiteral(" 5") << 0.0f;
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
        QTest::newRow("beyond a single") << QStringLiteral("-1e39");
        QTest::newRow("many digits") << QString(400, QLatin1Char('9'));
    }

    void readPositionNumberBeyondSinglePrecision()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(std::exception, settings::ReadPositionNumber(text));
    }

    // Centring

    void centredEdge_data()
    {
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
        window.screenWidth = window.width + 905.0f;
        window.screenHeight = window.height + 400.0f;
        settings::RestoreState(window);
        QCOMPARE(window.left, 452.0f);
        QCOMPARE(window.top, 200.0f);
        QCOMPARE(window.heldPath, folder());
        QCOMPARE(window.history, QStringList());
        QCOMPARE(window.captions, QStringList({m_startDirectory, m_startDirectory}));
        QCOMPARE(QDir::currentPath(), m_startDirectory);
        QVERIFY(!QFileInfo::exists(m_ini));

        window.history = QStringList{QStringLiteral("pwd"), QStringLiteral("ls")};
        settings::SaveState(window);
        QCOMPARE(readFile(m_ini), "[Data]\nXPOS=452\nYPOS=200\nLASTCPATH=" + QFile::encodeName(m_startDirectory)
                                      + "\nSAVEPATH=" + QFile::encodeName(folder()) + "\nCOMBO0=pwd\nCOMBO1=ls\n");
    }

    void firstStartTest_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::newRow("other section only") << QByteArray("[Other]\nXPOS=5\n") << true << 0.0f << 0.0f;
        QTest::newRow("XPOS empty") << QByteArray("[Data]\nXPOS=\nYPOS=5\nCOMBO0=ls\n") << true << 0.0f << 0.0f;
        QTest::newRow("XPOS spaces only") << QByteArray("[Data]\nXPOS=   \nYPOS=5\n") << true << 0.0f << 0.0f;
        QTest::newRow("XPOS 0") << QByteArray("[Data]\nXPOS=0\nYPOS=7\n") << false << 0.0f << 7.0f;
        QTest::newRow("XPOS a word") << QByteArray("[Data]\nXPOS=left\nYPOS=7\n") << false << 0.0f << 7.0f;
        QTest::newRow("YPOS missing") << QByteArray("[Data]\nXPOS=300\n") << false << 300.0f << 0.0f;
        QTest::newRow("fractions") << QByteArray("[Data]\nXPOS=12.5px\nYPOS=-0.25\n") << false << 12.5f << -0.25f;
        QTest::newRow("far off the screen") << QByteArray("[Data]\nXPOS=-99999\nYPOS=888888\n") << false << -99999.0f << 888888.0f;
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
            QCOMPARE(firstStartSummary(window), QStringLiteral("%1 %2 %3").arg(centredLeft(window)).arg(centredTop(window)).arg(folder()));
            QCOMPARE(window.history, QStringList());
        } else {
            QCOMPARE(window.left, left);
            QCOMPARE(window.top, top);
            QCOMPARE(window.heldPath, QString()); // no SAVEPATH key
        }
    }

    void laterStartRestoresEverything()
    {
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("work dir")));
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
        QCOMPARE(restored.history, QStringList({QStringLiteral("padded"), QStringLiteral("x = 1 ; y")}));
        QCOMPARE(QDir::currentPath(), m_startDirectory);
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
        QTest::newRow("relative path fails the drive") << QByteArray("sub") << QString();
    }

    void lastDirectory()
    {
        QFETCH(QByteArray, lastcpath);
        QFETCH(QString, expected);
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("sub")));
        const QString canonicalFolder = QDir(folder()).canonicalPath();
        lastcpath.replace("<folder>", QFile::encodeName(canonicalFolder));
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=1\nLASTCPATH=" + lastcpath + "\n"));
        FakeWindow window = designedWindow();
        settings::RestoreState(window);
        const QString directory = expected.isEmpty() ? m_startDirectory : canonicalFolder + QLatin1Char('/') + expected;
        QCOMPARE(platform::CurrentDirectory(), directory);
        QCOMPARE(window.captions.last(), directory);
        QCOMPARE(window.left, 1.0f);
    }

    void failingStepIsSkipped()
    {
        QVERIFY(writeFile(m_ini, "[Data]\nXPOS=10\nYPOS=20\nSAVEPATH=/held\nCOMBO0=ls\n"));
        FakeWindow window = designedWindow();
        window.leftFails = true;
        settings::RestoreState(window);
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
        QVERIFY(QDir(folder()).rmdir(QStringLiteral("doomed")));
        FakeWindow window = designedWindow();
        window.left = 5.0f;
        window.heldPath = QStringLiteral("/held");
        window.history = QStringList{QStringLiteral("ls")};
        settings::SaveState(window);
        QCOMPARE(readFile(m_ini), QByteArray("[Data]\nXPOS=5\nLASTCPATH=/old\nYPOS=2000\nSAVEPATH=/held\nCOMBO0=ls\n"));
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
        for (int i = 0; i < 8192; ++i)
            binary += char((i * 167 + 13) % 256);
        QTest::newRow("binary bytes") << binary + "\n[Data]\nXPOS=100\nCOMBO0=ls\n" << false << 100.0f << QStringList{QStringLiteral("ls")};
        QTest::newRow("NULs") << QByteArray("[Other]\nX=\0\0\n[Data]\nXPOS=1\0 23\nCOMBO0=a\0b\n", 40) << false << 1.0f << QStringList{QStringLiteral("a")};
        QTest::newRow("CR-only line ends") << QByteArray("[Data]\rXPOS=120\rYPOS=240\rCOMBO0=ls\r") << false << 120.0f << QStringList{QStringLiteral("ls")};
        QTest::newRow("50 MB without line breaks") << QByteArray(50 * 1024 * 1024, 'x') << true << 0.0f << QStringList();
        QTest::newRow("50 MB value") << "[Data]\nXPOS=7\nCOMBO0=" + QByteArray(50 * 1024 * 1024, 'y') << false << 7.0f << QStringList{QString(510, QLatin1Char('y'))};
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
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("quorvel.ini")});
    }

    // Run as another user than the file's owner, so the file's mode binds even
    // for root.
    void fileWithoutPermission_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("restored");
        QTest::newRow("no write permission") << 0444 << QByteArray("left=100\ntop=200\nsavepath=/held\nhistory=ls|pwd\n");
        QTest::newRow("no read permission") << 0222 << QByteArray("savepath=<folder>\nhistory=\n");
    }

    void fileWithoutPermission()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, restored);
        const QByteArray content = "[Data]\nXPOS=100\nYPOS=200\nSAVEPATH=/held\nCOMBO0=ls\nCOMBO1=pwd\n; other\n";
        QVERIFY(writeFile(m_ini, content));
        QVERIFY(setMode(m_ini, mode_t(mode)));
        QVERIFY(setMode(folder(), 0777)); // only the file's own mode can stop the save
        const ChildRun run = runSettingsChild({QStringLiteral("restore-save"), m_executable}, folder(), true);
        if (run.exitCode == kCannotRunChild)
            QSKIP("cannot run the settings child as another user here");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.endsWith(restored.replace("<folder>", QFile::encodeName(folder()))), run.output);
        QVERIFY(setMode(m_ini, 0600));
        QCOMPARE(readFile(m_ini), content);
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("quorvel.ini")});
    }

    // Crash safety: a child that saves in a loop is killed at random moments;
    // after every kill the file parses and each key holds its old or a new
    // value. QUORVEL_SETTINGS_KILLS sets the number of kills (at least 200).
    void killedWhileSaving()
    {
        const int kills = qMax(200, qEnvironmentVariableIntValue("QUORVEL_SETTINGS_KILLS"));
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("%d kills, seed %u", kills, seed);
        QRandomGenerator random(seed);
        const QByteArray directory = QFile::encodeName(platform::CurrentDirectory());

        FakeWindow start;
        setGeneration(start, 0);
        settings::SaveState(start);
        auto current = parseStrictly(readFile(m_ini));
        QVERIFY(current);
        long long next = 1;
        int mixed = 0;

        for (int kill = 0; kill < kills; ++kill) {
            QProcess child;
            child.start(settingsChildPath(), {QStringLiteral("save-loop"), m_executable, QString::number(next)});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(30000)); // it is saving now
            ::usleep(random.bounded(4000u));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            const QList<QByteArray> begun = child.readAllStandardOutput().trimmed().split('\n');
            const long long last = begun.last().toLongLong();

            const QByteArray file = readFile(m_ini);
            const auto parsed = parseStrictly(file);
            QVERIFY2(parsed, qPrintable(QStringLiteral("kill %1: the file does not parse:\n%2").arg(kill).arg(QString::fromUtf8(file))));
            QSet<long long> generations;
            for (auto it = parsed->cbegin(); it != parsed->cend(); ++it) {
                if (it.key() == "LASTCPATH") {
                    QCOMPARE(it.value(), directory);
                    continue;
                }
                if (it.value() == current->value(it.key()))
                    continue;
                bool isNew = false;
                for (long long g = next; g <= last && !isNew; ++g) {
                    isNew = generationValues(g).value(it.key()) == it.value();
                    if (isNew)
                        generations.insert(g);
                }
                QVERIFY2(isNew, qPrintable(QStringLiteral("kill %1: %2 holds neither its old nor a new value: %3")
                                               .arg(kill).arg(QString::fromUtf8(it.key()), QString::fromUtf8(it.value()))));
            }
            if (generations.size() > 1 || (generations.size() == 1 && parsed->value("XPOS") != parsed->value("COMBO9").split(' ').value(1)))
                ++mixed;
            current = parsed;
            next = last + 1;
        }
        qInfo("%d of %d kills landed in the middle of a save", mixed, kills);
        QVERIFY(mixed > 0);
    }

    // Two programs that exit at the same moment: both save at once; the file
    // still parses and every key holds a value one of them, or an earlier
    // save, wrote.
    void twoProgramsExitTogether()
    {
        FakeWindow start;
        setGeneration(start, 0);
        settings::SaveState(start);
        auto current = parseStrictly(readFile(m_ini));
        QVERIFY(current);
        for (int round = 0; round < 20; ++round) {
            const long long first = 2 * round + 1;
            QProcess a;
            QProcess b;
            a.start(settingsChildPath(), {QStringLiteral("save"), m_executable, QString::number(first)});
            b.start(settingsChildPath(), {QStringLiteral("save"), m_executable, QString::number(first + 1)});
            QVERIFY(a.waitForStarted() && b.waitForStarted());
            a.write("go\n");
            b.write("go\n");
            a.closeWriteChannel();
            b.closeWriteChannel();
            QVERIFY(a.waitForFinished() && b.waitForFinished());
            QCOMPARE(a.exitCode(), 0);
            QCOMPARE(b.exitCode(), 0);

            const QByteArray file = readFile(m_ini);
            const auto parsed = parseStrictly(file);
            QVERIFY2(parsed, file.constData());
            for (auto it = parsed->cbegin(); it != parsed->cend(); ++it) {
                if (it.key() == "LASTCPATH")
                    continue;
                const QByteArray &value = it.value();
                QVERIFY2(value == current->value(it.key()) || value == generationValues(first).value(it.key())
                             || value == generationValues(first + 1).value(it.key()),
                         value.constData());
            }
            current = parsed;
        }
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
