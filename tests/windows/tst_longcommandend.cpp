// A command that ran long and ends while the window is not active is told:
// the window asks for attention and one desktop notification goes to the
// notification service of a session bus of the test's own. The clock is the
// test's: each reading is 72 seconds after the one before.
#include "formfixture.h"
#include "privatebus.h"

#include "notify/desktopnotification.h"
#include "notify/longcommand.h"
#include "pane/outputpane.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <optional>

class TestLongCommandEnd : public QObject
{
    Q_OBJECT

    PrivateBus &m_bus;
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
    explicit TestLongCommandEnd(PrivateBus &bus) : m_bus(bus) {}

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_bus.isRunning()); }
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
        QTest::addColumn<int>("escAfter");     // Esc this many ms after the output began to show, if not negative
        QTest::addColumn<QString>("message");  // the one notification, or none
        const qint64 long_ = 72'000;
        QTest::newRow("a status") << "exit 2" << long_ << false << true << -1
                                  << QStringLiteral("exit 2: 終了コード 2 (1 分 12 秒)");
        QTest::newRow("status 0") << "true" << long_ << false << true << -1
                                  << QStringLiteral("true: 終了しました (1 分 12 秒)");
        QTest::newRow("a signal") << "kill -TERM $$" << long_ << false << true << -1
                                  << QStringLiteral("kill -TERM $$: シグナル 15 で終了 (1 分 12 秒)");
        QTest::newRow("Esc") << "echo started; sleep 100" << long_ << false << true << 50
                             << QStringLiteral("echo started; sleep 100: 中断しました (1 分 12 秒)");
        QTest::newRow("ran on, shown as it came") << "echo some; sleep 0.2; exit 3" << long_ << false << true << -1
                                                  << QStringLiteral("echo some; sleep 0.2; exit 3: 終了コード 3 (1 分 12 秒)");
        QTest::newRow("the window active") << "exit 2" << long_ << true << true << -1 << QString();
        QTest::newRow("ten seconds") << "exit 2" << notify::kLongCommandMilliseconds << false << true << -1
                                     << QString();
        QTest::newRow("a cd line") << "cd /" << long_ << false << true << -1 << QString();
        QTest::newRow("no service") << "exit 2" << long_ << false << false << -1 << QString();
    }
    void told()
    {
        QFETCH(QString, line);
        QFETCH(qint64, step);
        QFETCH(bool, active);
        QFETCH(bool, service);
        QFETCH(int, escAfter);
        QFETCH(QString, message);
        if (service)
            QVERIFY(m_bus.startService());
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        qint64 now = 0;
        form().longCommand().setClock([&now, step] { return now += step; });

        QWidget other;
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
            if (escAfter < 0 || !form().Text2->isAppending())
                return;
            look.stop();
            QTimer::singleShot(escAfter, this, [this] { QTest::keyClick(form().Combo1, Qt::Key_Escape); });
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
    }
};

int main(int argc, char **argv)
{
    // The session bus is the test's own from before anything can reach one.
    PrivateBus bus;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    QApplication application(argc, argv);
    TestLongCommandEnd test(bus);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_longcommandend.moc"
