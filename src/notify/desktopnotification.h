#pragma once

#include <QString>
#include <QVariantList>

class QDBusConnection;

namespace notify {

// The freedesktop notification service, where its Notify method is.
inline constexpr char kNotificationService[] = "org.freedesktop.Notifications";
inline constexpr char kNotificationPath[] = "/org/freedesktop/Notifications";

// The arguments of Notify for one notification whose summary is text, from
// the program (its name, its icon and its desktop entry), with no body: a
// body may be read as markup, and a command line is plain text.
QVariantList NotifyArguments(const QString &text);

// Sends text as one notification when the service has an owner on bus, or
// the bus can start it; without it, or without a bus, sends nothing and says
// nothing. Does not wait for the answer. True when it was sent.
bool SendNotification(const QDBusConnection &bus, const QString &text);

// The same on the session bus.
bool SendDesktopNotification(const QString &text);

} // namespace notify
