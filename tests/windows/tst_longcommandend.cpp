// A command that ran long and ends while the window is not active is told:
// the window asks the window manager for attention, and one desktop
// notification goes to the notification service. The window is on an X
// server of the test's own, where the test watches the requests a window
// manager would see, and the session bus is the test's own too. The clock is
// the test's: each reading is 72 seconds after the one before.
#include "formfixture.h"
#include "privatebus.h"
#include "xserver.h"

#include "notify/desktopnotification.h"
#include "notify/longcommand.h"
#include "pane/outputpane.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <optional>

#include <X11/Xlib.h>

namespace {

// The windows that asked for attention (_NET_WM_STATE_DEMANDS_ATTENTION
// added), as the window manager is asked: by a message to the root window.
class AttentionRequests
{
public:
    explicit AttentionRequests(const QByteArray &display) : m_display(XOpenDisplay(display.constData()))
    {
        if (!m_display)
            return;
        m_state = XInternAtom(m_display, "_NET_WM_STATE", False);
        m_attention = XInternAtom(m_display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), StructureNotifyMask);
        XSync(m_display, False);
    }
    ~AttentionRequests()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    AttentionRequests(const AttentionRequests &) = delete;
    AttentionRequests &operator=(const AttentionRequests &) = delete;

    bool isOpen() const { return m_display; }

    // What came since the last call, oldest first.
    QList<WId> take()
    {
        QList<WId> windows;
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_state && event.xclient.data.l[0] == 1
                && Atom(event.xclient.data.l[1]) == m_attention)
                windows << WId(event.xclient.window);
        }
        return windows;
    }

private:
    Display *m_display;
    Atom m_state = 0;
    Atom m_attention = 0;
};

} // namespace

class TestLongCommandEnd : public QObject
{
    Q_OBJECT

    PrivateBus &m_bus;
    QByteArray m_display;
    std::optional<AttentionRequests> m_attention;
    std::optional<FormFixture> m_fixture;

    windows::Form1 &form() { return m_fixture->form(); }

    // The summaries of what the service took, oldest first.
    QStringList summaries()
    {
        QStringList summaries;
        for (const QVariantMap &notification : m_bus.notifications())
            summaries << notification.value(QStringLiteral("summary")).toString();
        return summaries;
    }

public:
    TestLongCommandEnd(PrivateBus &bus, QByteArray display) : m_bus(bus), m_display(std::move(display)) {}

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!m_display.isEmpty(), "Xvfb did not start");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_bus.isRunning());
        m_attention.emplace(m_display);
        QVERIFY(m_attention->isOpen());
    }
    void cleanupTestCase() { m_attention.reset(); }
    void init()
    {
        m_fixture.emplace();
        QVERIFY(m_fixture->isReady());
    }
    void cleanup()
    {
        m_fixture.reset();
        m_bus.stopService();
    }

    void told_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("step");      // the clock's step
        QTest::addColumn<bool>("active");      // the window is active at the end
        QTest::addColumn<bool>("service");     // the notification service runs
        QTest::addColumn<QString>("stop");     // once the output shows: "Esc", "session end" or nothing
        QTest::addColumn<QString>("message");  // the one notification, or none
        QTest::addColumn<bool>("attention");   // the window asks for attention
        const qint64 long_ = 72'000;
        QTest::newRow("a status") << "exit 2" << long_ << false << true << QString()
                                  << QStringLiteral("exit 2: 終了コード 2 (1 分 12 秒)") << true;
        QTest::newRow("status 0") << "true" << long_ << false << true << QString()
                                  << QStringLiteral("true: 終了しました (1 分 12 秒)") << true;
        QTest::newRow("a signal") << "kill -TERM $$" << long_ << false << true << QString()
                                  << QStringLiteral("kill -TERM $$: シグナル 15 で終了 (1 分 12 秒)") << true;
        QTest::newRow("Esc") << "echo started; sleep 100" << long_ << false << true << "Esc"
                             << QStringLiteral("echo started; sleep 100: 中断しました (1 分 12 秒)") << true;
        QTest::newRow("ran on, shown as it came")
            << "echo some; sleep 0.2; exit 3" << long_ << false << true << QString()
            << QStringLiteral("echo some; sleep 0.2; exit 3: 終了コード 3 (1 分 12 秒)") << true;
        QTest::newRow("the window active") << "exit 2" << long_ << true << true << QString() << QString() << false;
        QTest::newRow("ten seconds") << "exit 2" << notify::kLongCommandMilliseconds << false << true << QString()
                                     << QString() << false;
        QTest::newRow("a cd line") << "cd /" << long_ << false << true << QString() << QString() << false;
        // The end of the session ends the command: nobody is there to tell.
        QTest::newRow("the end of the session") << "echo started; sleep 100" << long_ << false << true
                                                << "session end" << QString() << false;
        // Without a notification service the window still asks for attention.
        QTest::newRow("no service") << "exit 2" << long_ << false << false << QString() << QString() << true;
    }
    void told()
    {
        QFETCH(QString, line);
        QFETCH(qint64, step);
        QFETCH(bool, active);
        QFETCH(bool, service);
        QFETCH(QString, stop);
        QFETCH(QString, message);
        QFETCH(bool, attention);
        if (service)
            QVERIFY(m_bus.startService());
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_attention->take();
        qint64 now = 0;
        form().longCommand().setClock([&now, step] { return now += step; });

        QWidget other;
        other.setWindowTitle(QStringLiteral("another window"));
        if (active) {
            form().activateWindow();
            QTRY_VERIFY(form().isActiveWindow());
        } else {
            other.show();
            other.activateWindow();
            QTRY_VERIFY(!form().isActiveWindow());
        }
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (stop.isEmpty() || !form().Text2->isAppending())
                return;
            look.stop();
            if (stop == QLatin1String("Esc"))
                QTest::keyClick(form().Combo1, Qt::Key_Escape);
            else
                form().EndSession();
        });
        look.start(10);
        m_fixture->enter(line);
        look.stop();

        if (!service) {
            QVERIFY(m_bus.notifications().isEmpty());
            // Had it been sent to nobody, the service started now would not
            // see it; what it sees is what the window sends from here on.
            QVERIFY(m_bus.startService());
        }
        // Sent last: everything the window sent before it has arrived by then.
        const QString sentinel = QStringLiteral("sentinel");
        QVERIFY(notify::SendDesktopNotification(sentinel));
        QTRY_VERIFY_WITH_TIMEOUT(summaries().contains(sentinel), 30000);
        QStringList told = summaries();
        told.removeAll(sentinel);
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});

        // A window not active that asks for attention now comes last: what
        // the main window asked for came before it.
        QWidget probe;
        probe.setWindowTitle(QStringLiteral("probe"));
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QTRY_VERIFY(!probe.isActiveWindow());
        QApplication::alert(&probe);
        QList<WId> asked;
        QTRY_VERIFY_WITH_TIMEOUT((asked += m_attention->take()).contains(probe.winId()), 30000);
        asked.removeAll(probe.winId());
        QCOMPARE(asked, attention ? QList<WId>{form().winId()} : QList<WId>());
    }
};

int main(int argc, char **argv)
{
    // The X server and the session bus are the test's own from before
    // anything can reach one.
    QProcess xServer;
    const QByteArray display = testfiles::startXServer(xServer).toLatin1();
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    PrivateBus bus;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int status = 0;
    {
        QApplication application(argc, argv);
        TestLongCommandEnd test(bus, display);
        status = QTest::qExec(&test, argc, argv);
    }
    xServer.terminate();
    xServer.waitForFinished();
    return status;
}

#include "tst_longcommandend.moc"
