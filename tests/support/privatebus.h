#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// A session bus of the test's own: a dbus-daemon with a configuration of its
// own, listening in a private folder, that knows no service of the machine.
// With startsService, it starts the test's notification service when the
// service is first called, as a desktop's bus may.
class PrivateBus
{
public:
    struct Options
    {
        bool startsService = false;
    };

    PrivateBus() : PrivateBus(Options{}) {}
    explicit PrivateBus(Options options);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // The test's notification service on this bus, started now; false when
    // it did not take its name. Stopping it forgets what it was sent.
    bool startService();
    void stopService();

    // The notifications the service was sent, each as the service took it
    // (app_name, app_icon, summary, body, hints, expire_timeout), oldest first.
    QList<QVariantMap> notifications() const;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    std::unique_ptr<QProcess> m_service;
    QString m_address;
};
