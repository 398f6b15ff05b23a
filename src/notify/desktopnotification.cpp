#include "notify/desktopnotification.h"

#include "version/project.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace notify {

namespace {

bool serviceAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return false;
    const QString service = QString::fromLatin1(kNotificationService);
    const QDBusReply<bool> owned = daemon->isServiceRegistered(service);
    if (owned.isValid() && owned.value())
        return true;
    // A service the bus starts when it is called.
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

} // namespace

QVariantList NotifyArguments(const QString &text)
{
    const QString application = QStringLiteral(QUORVEL_APP_ID);
    return {
        QStringLiteral("Quorvel"),                                     // app_name
        QVariant::fromValue(0u),                                       // replaces_id
        application,                                                   // app_icon
        text,                                                          // summary
        QString(),                                                     // body
        QStringList(),                                                 // actions
        QVariantMap{{QStringLiteral("desktop-entry"), application}},  // hints
        QVariant::fromValue(-1),                                       // expire_timeout: the server's
    };
}

bool SendNotification(const QDBusConnection &bus, const QString &text)
{
    if (!serviceAvailable(bus))
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kNotificationService), QString::fromLatin1(kNotificationPath),
                                       QString::fromLatin1(kNotificationService), QStringLiteral("Notify"));
    call.setArguments(NotifyArguments(text));
    return bus.send(call);
}

bool SendDesktopNotification(const QString &text)
{
    return SendNotification(QDBusConnection::sessionBus(), text);
}

} // namespace notify
