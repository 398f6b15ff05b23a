#include "notify/desktopnotification.h"

#include "version/project.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace notify {

namespace {

// How long the bus may take to answer whether the service is there; the
// window waits that long at most.
constexpr int kBusAnswerMilliseconds = 1000;

// Asks the bus itself (org.freedesktop.DBus) by method; the answer, or an
// invalid variant.
QVariant askBus(const QDBusConnection &bus, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    question.setArguments(arguments);
    const QDBusMessage answer = bus.call(question, QDBus::Block, kBusAnswerMilliseconds);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    return answer.arguments().constFirst();
}

bool serviceAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    const QString service = QString::fromLatin1(kNotificationService);
    if (askBus(bus, QStringLiteral("NameHasOwner"), {service}).toBool())
        return true;
    // A service the bus starts when it is called.
    return askBus(bus, QStringLiteral("ListActivatableNames")).toStringList().contains(service);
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
