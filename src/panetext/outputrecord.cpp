/*
 * Formats the parts of a kept output's bar as short strings, each worked out from its arguments
 * alone.
 */
#include "panetext/outputrecord.h"

#include <QDir>

namespace panetext {

QString PositionText(int index, int count)
{
    return QString::number(index + 1) + QLatin1Char('/') + QString::number(count);
}

QString DirectoryText(const QString &directory, const QString &home)
{
    // cleanPath() drops a trailing slash, so "/home/ann/" is matched as "/home/ann".
    const QString homeDir = QDir::cleanPath(home);
    if (homeDir.isEmpty() || homeDir == QLatin1String("/"))
        return directory;
    if (directory == homeDir)
        return QStringLiteral("~");
    // The slash in the prefix keeps "/home/anna" from being shortened under "/home/ann".
    if (directory.startsWith(homeDir + QLatin1Char('/')))
        return QLatin1Char('~') + directory.mid(homeDir.size());
    return directory;
}

QString StartText(const QDateTime &started, const QDateTime &now)
{
    const QString time = started.toString(QStringLiteral("HH:mm"));
    if (started.date() == now.date())
        return time;
    return started.toString(QStringLiteral("M/d ")) + time;
}

} // namespace panetext
