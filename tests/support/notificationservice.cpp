// A small freedesktop notification service for the tests: it takes the name
// org.freedesktop.Notifications on the session bus it is given
// (DBUS_STARTER_ADDRESS when the bus started it, else
// DBUS_SESSION_BUS_ADDRESS), appends each notification to the file named by
// its argument as a line of JSON, says "ready" once it holds the name, and
// ends with its bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

// The object put on the bus: its slots become D-Bus methods under the interface named in the class
// info, and the C++ signatures determine the D-Bus ones. A QVariantMap, for instance, travels as
// a{sv}, so changing a parameter type changes what callers must send.
class Notifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Notifications(QString log) : m_log(std::move(log)) {}

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        // JSON values have no unsigned integer type, so replacesId is widened to a signed 64-bit
        // number, which holds each 32-bit id exactly.
        QJsonObject record{{QStringLiteral("app_name"), appName},
                           {QStringLiteral("replaces_id"), qint64(replacesId)},
                           {QStringLiteral("app_icon"), appIcon},
                           {QStringLiteral("summary"), summary},
                           {QStringLiteral("body"), body},
                           {QStringLiteral("actions"), QJsonValue::fromVariant(actions)},
                           {QStringLiteral("hints"), QJsonObject::fromVariantMap(hints)},
                           {QStringLiteral("expire_timeout"), expireTimeout}};
        // Opened and closed within the call, so the line has left the buffer before the reply is
        // sent; a caller that has its reply can read the record. Append keeps the earlier lines.
        QFile file(m_log);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        // Ids count up from 1, as m_last starts at 0 and is raised first. Zero is not a valid
        // notification id in the protocol.
        return ++m_last;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    // Qt sends the return value as the first output argument and the non-const references after
    // it, in order, which gives the four texts of the reply.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Quorvel tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notificationservice");
    }
    void CloseNotification(uint) {}

private:
    QString m_log;
    uint m_last = 0;
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Exit code 2 stands for a wrong call, 1 for a bus that could not be used.
    if (argc != 2)
        return 2;
    QByteArray address = qgetenv("DBUS_STARTER_ADDRESS");
    if (address.isEmpty())
        address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("bus"));
    Notifications service(QString::fromLocal8Bit(argv[1]));
    // The object is registered before the name, so whoever sees the name taken already finds the
    // object behind it.
    if (!bus.isConnected()
        || !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    std::fputs("ready\n", stdout);
    // Standard output to a pipe is buffered in full, so without the flush the waiting parent would
    // not see the line.
    std::fflush(stdout);
    QTimer watch;
    // Polls five times a second and ends the process once the connection is lost, so that no
    // service outlives its bus.
    QObject::connect(&watch, &QTimer::timeout, &application, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::quit();
    });
    watch.start(200);
    return application.exec();
}

#include "notificationservice.moc"
