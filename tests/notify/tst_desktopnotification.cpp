// One notification through the freedesktop notification service, on a
// session bus of the test's own: a service that runs, one the bus starts
// when called, none, and no bus at all. Without a service nothing is sent
// and nothing is said.
#include "notify/desktopnotification.h"
#include "privatebus.h"
#include "version/project.h"

#include <QDBusConnection>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The connection each row makes to its bus.
const QString kConnection = QStringLiteral("sender");

} // namespace

class TestDesktopNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Not a word from Qt or D-Bus, in any row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }
    void cleanup() { QDBusConnection::disconnectFromBus(kConnection); }

    void sent_data()
    {
        QTest::addColumn<QString>("service"); // "runs", "started by the bus", "none", "no bus"
        QTest::addColumn<bool>("sent");
        QTest::newRow("a service runs") << "runs" << true;
        QTest::newRow("the bus starts the service") << "started by the bus" << true;
        QTest::newRow("no service") << "none" << false;
        QTest::newRow("no bus") << "no bus" << false;
    }
    void sent()
    {
        QFETCH(QString, service);
        QFETCH(bool, sent);
        PrivateBus bus({.startsService = service == QLatin1String("started by the bus")});
        QVERIFY(bus.isRunning());
        if (service == QLatin1String("runs"))
            QVERIFY(bus.startService());
        // No bus: a socket path where nothing listens.
        const QTemporaryDir empty;
        const QString address = service == QLatin1String("no bus")
            ? QStringLiteral("unix:path=") + empty.filePath(QStringLiteral("bus"))
            : bus.address();
        {
            const QDBusConnection connection = QDBusConnection::connectToBus(address, kConnection);
            QCOMPARE(connection.isConnected(), service != QLatin1String("no bus"));
            const QString text = QStringLiteral("make -j8: 終了コード 2 (1 分 12 秒) <b>&amp;</b>");
            QCOMPARE(notify::SendNotification(connection, text), sent);
            if (sent) {
                QTRY_COMPARE(bus.notifications().size(), 1);
                const QVariantMap notification = bus.notifications().constFirst();
                QCOMPARE(notification.value(QStringLiteral("app_name")).toString(), QStringLiteral("Quorvel"));
                QCOMPARE(notification.value(QStringLiteral("replaces_id")).toInt(), 0);
                QCOMPARE(notification.value(QStringLiteral("app_icon")).toString(), QStringLiteral(QUORVEL_APP_ID));
                QCOMPARE(notification.value(QStringLiteral("summary")).toString(), text);
                QCOMPARE(notification.value(QStringLiteral("body")).toString(), QString());
                QVERIFY(notification.value(QStringLiteral("actions")).toList().isEmpty());
                QCOMPARE(notification.value(QStringLiteral("hints")).toMap(),
                         (QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral(QUORVEL_APP_ID)}}));
                QCOMPARE(notification.value(QStringLiteral("expire_timeout")).toInt(), -1);
            } else {
                QVERIFY(bus.notifications().isEmpty());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"
