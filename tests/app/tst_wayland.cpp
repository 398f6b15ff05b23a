// The whole program as a native Wayland client, on weston's headless
// backend: a compositor that neither tells a client where its window stands
// nor draws its frame, so Qt draws the decorations itself. Unless the user
// chose a platform, the program runs on X11 where there is an X server,
// XWayland on a Wayland desktop.
#include "testfiles.h"
#include "xserver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

using testfiles::readFile;

// A weston of the test's own, in a runtime folder of its own.
class Weston
{
public:
    Weston() { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~Weston()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    Weston(const Weston &) = delete;
    Weston &operator=(const Weston &) = delete;

    // False, with what weston said, when it does not listen.
    bool start(QByteArray &said)
    {
        if (!m_runtime.isValid() || !testfiles::setMode(m_runtime.path(), 0700))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral("weston"),
                        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket(),
                         QStringLiteral("--width=1024"), QStringLiteral("--height=768"), QStringLiteral("--idle-time=0"),
                         QStringLiteral("--no-config")});
        if (!m_process.waitForStarted()) {
            said = m_process.errorString().toUtf8();
            return false;
        }
        // The socket appears once weston listens; it goes with weston.
        for (int i = 0; i < 600 && m_process.state() == QProcess::Running; ++i) {
            if (QFile::exists(m_runtime.filePath(socket())) && QFile::exists(m_runtime.filePath(socket() + QStringLiteral(".lock"))))
                return true;
            QTest::qWait(50);
        }
        said = m_process.readAll();
        return false;
    }

    // What a client needs to reach this weston.
    void addTo(QProcessEnvironment &environment) const
    {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket());
    }

private:
    static QString socket() { return QStringLiteral("quorvel-test"); }

    QTemporaryDir m_runtime;
    QProcess m_process;
};

// Waits until the child has printed line; false when it ended first.
bool waitForLine(QProcess &child, const QByteArray &line, QByteArray &output)
{
    while (!output.contains(line + '\n')) {
        if (!child.waitForReadyRead(60000))
            return false;
        output += child.readAllStandardOutput();
    }
    return true;
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_folder;

    QString settingsFile() const { return m_folder->filePath(QStringLiteral("quorvel.ini")); }

private Q_SLOTS:
    void init()
    {
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    // Where the window system cannot tell the window's position, XPOS and
    // YPOS are written back as they were read, never guessed; a first start
    // writes the centred position it opened at, so that the next start is no
    // first start. WIDTH and HEIGHT are the outer size, the decorations Qt
    // draws included, and a saved one comes back as it was. On a GNOME
    // session with XWayland and no platform chosen, the program runs on X11.
    void positionKeptAndOuterSizeSaved_data()
    {
        QTest::addColumn<QString>("platform");    // QT_QPA_PLATFORM, or null
        QTest::addColumn<QByteArray>("runsOn");   // the platform Qt runs on
        QTest::addColumn<QByteArray>("settings"); // the file before the start, or null
        QTest::addColumn<QByteArray>("left");     // XPOS after the end, or null: any number
        QTest::addColumn<QByteArray>("top");
        QTest::addColumn<QByteArray>("width");    // WIDTH after the end, or null: the outer width
        QTest::addColumn<QByteArray>("height");
        const QByteArray any;
        const QString wayland = QStringLiteral("wayland");
        const QByteArray native("wayland");
        QTest::newRow("a saved position and size")
            << wayland << native << QByteArray("[Data]\nXPOS=1500\nYPOS=3000\nWIDTH=9000\nHEIGHT=6000\n")
            << QByteArray("1500") << QByteArray("3000") << QByteArray("9000") << QByteArray("6000");
        QTest::newRow("a position off every screen")
            << wayland << native << QByteArray("[Data]\nXPOS=-90000\nYPOS=250000\n") << QByteArray("-90000")
            << QByteArray("250000") << any << any;
        QTest::newRow("a position as another program wrote it")
            << wayland << native << QByteArray("[Data]\nXPOS=  1500.5 \nYPOS=07\n") << QByteArray("1500.5")
            << QByteArray("07") << any << any;
        QTest::newRow("a first start") << wayland << native << QByteArray() << any << any << any << any;
        QTest::newRow("GNOME, no platform chosen")
            << QString() << QByteArray("xcb") << QByteArray("[Data]\nXPOS=1500\nYPOS=3000\n") << any << any << any
            << any;
    }
    void positionKeptAndOuterSizeSaved()
    {
        QFETCH(QString, platform);
        QFETCH(QByteArray, runsOn);
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, top);
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, height);
        if (!settings.isNull())
            QVERIFY(testfiles::writeFile(settingsFile(), settings));
        Weston weston;
        QByteArray said;
        QVERIFY2(weston.start(said), said.constData());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        weston.addTo(environment);
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        QProcess xServer;
        if (platform.isNull()) {
            const QString display = testfiles::startXServer(xServer);
            QVERIFY2(!display.isEmpty(), "Xvfb did not start");
            environment.insert(QStringLiteral("DISPLAY"), display);
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        } else {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        }
        environment.insert(QStringLiteral("HOME"), m_folder->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder->filePath(QStringLiteral("xdg")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder->filePath(QStringLiteral("data")));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(m_folder->path());
        child.start(QStringLiteral(QUORVEL_APP_CHILD), {m_folder->path()});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QVERIFY2(waitForLine(child, "ready", output), (output + child.readAllStandardError()).constData());
        ::kill(pid_t(child.processId()), SIGTERM);
        QVERIFY(child.waitForFinished(60000));
        output += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, errors.constData());

        // On Wayland the window has decorations of Qt's own drawing.
        const qsizetype at = output.indexOf("geometry ");
        QVERIFY2(at >= 0, output.constData());
        const QList<QByteArray> geometry = output.mid(at).split('\n').first().split(' ');
        QCOMPARE(geometry.size(), 8);
        QCOMPARE(geometry[7], runsOn);
        const int outerWidth = geometry[1].toInt();
        const int outerHeight = geometry[2].toInt();
        if (runsOn == "wayland")
            QVERIFY2(outerWidth > geometry[3].toInt() && outerHeight > geometry[4].toInt(), output.constData());

        const QByteArray saved = readFile(settingsFile());
        if (!left.isNull()) {
            QCOMPARE(testfiles::settingsValue(saved, "XPOS"), left);
            QCOMPARE(testfiles::settingsValue(saved, "YPOS"), top);
        } else {
            bool numbers = false;
            testfiles::settingsValue(saved, "XPOS").toDouble(&numbers);
            QVERIFY2(numbers, saved.constData());
            testfiles::settingsValue(saved, "YPOS").toDouble(&numbers);
            QVERIFY2(numbers, saved.constData());
        }
        QCOMPARE(testfiles::settingsValue(saved, "WIDTH").toDouble(), outerWidth * geometry[5].toDouble());
        QCOMPARE(testfiles::settingsValue(saved, "HEIGHT").toDouble(), outerHeight * geometry[6].toDouble());
        if (!width.isNull()) {
            QCOMPARE(testfiles::settingsValue(saved, "WIDTH"), width);
            QCOMPARE(testfiles::settingsValue(saved, "HEIGHT"), height);
        }
        if (xServer.state() != QProcess::NotRunning) {
            xServer.terminate();
            QVERIFY(xServer.waitForFinished());
        }
    }
};

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
