/*
 * Runs a private dbus-daemon from a generated configuration and, on request, the notification
 * service on it. Everything lives in one temporary folder: the configuration, the socket, the
 * optional service description and the log of notifications. That log is the only link back from
 * the service: the service appends lines of JSON and notifications() parses them. Both a service
 * started by the bus and one started by startService() get the same log path, so reading and
 * clearing work alike for either.
 */
#include "privatebus.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString serviceProgram()
{
    return QStringLiteral(QUORVEL_NOTIFICATION_SERVICE);
}

} // namespace

PrivateBus::PrivateBus(Options options)
{
    // Each failure in this constructor simply returns and leaves m_address empty, which
    // isRunning() reports as false.
    if (!m_folder.isValid())
        return;
    const QString log = m_folder.filePath(QStringLiteral("notifications"));
    QByteArray services;
    if (options.startsService) {
        const QString folder = m_folder.filePath(QStringLiteral("services"));
        if (!QDir().mkdir(folder)
            || !testfiles::writeFile(folder + QStringLiteral("/org.freedesktop.Notifications.service"),
                          "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" + QFile::encodeName(serviceProgram())
                              + ' ' + QFile::encodeName(log) + '\n'))
            return;
        // Stays empty when no service is wanted, so the configuration then names no service folder
        // at all.
        services = "  <servicedir>" + QFile::encodeName(folder) + "</servicedir>\n";
    }
    const QString config = m_folder.filePath(QStringLiteral("session.conf"));
    if (!testfiles::writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:dir="
                               + QFile::encodeName(m_folder.path()) + "</listen>\n" + services
                               + "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n"))
        return;
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // With --nofork the daemon remains the direct child of m_daemon, so the destructor's
    // terminate() reaches it. The address it prints includes the socket name it chose inside the
    // folder.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QByteArray line;
    // The address may arrive in pieces, so reading goes on to the line end. The wait returns false
    // when the daemon exits or is silent for 30 seconds, which ends the loop.
    while (!line.endsWith('\n') && m_daemon.waitForReadyRead(30000))
        line += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(line.trimmed());
}

PrivateBus::~PrivateBus()
{
    // The service goes before the daemon, while its bus is still there.
    stopService();
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
}

bool PrivateBus::startService()
{
    // Ends an earlier service and removes its log, so the new one starts with no notifications and
    // does not compete for the name.
    stopService();
    m_service = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_service->setProcessEnvironment(environment);
    // Errors go straight to the test's own error output, while standard output stays readable here
    // for the "ready" line.
    m_service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service->start(serviceProgram(), {m_folder.filePath(QStringLiteral("notifications"))});
    QByteArray output;
    // Looks at all output gathered so far, since "ready" and its newline may come in separate
    // reads. A service that exits early ends the wait, and the result is false.
    while (!output.contains("ready\n") && m_service->waitForReadyRead(30000))
        output += m_service->readAllStandardOutput();
    return output.contains("ready\n");
}

void PrivateBus::stopService()
{
    if (m_service) {
        m_service->terminate();
        m_service->waitForFinished();
        m_service.reset();
    }
    // Done even without an m_service, because a service started by the bus writes to the same
    // file.
    QFile::remove(m_folder.filePath(QStringLiteral("notifications")));
}

QList<QVariantMap> PrivateBus::notifications() const
{
    QList<QVariantMap> found;
    QFile file(m_folder.filePath(QStringLiteral("notifications")));
    // The file does not exist until the first notification is written, so a failed open gives an
    // empty list.
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Each record ends in a newline, so splitting two records gives three pieces, the last one
        // empty.
        if (!line.isEmpty())
            found.append(QJsonDocument::fromJson(line).object().toVariantMap());
    }
    return found;
}
