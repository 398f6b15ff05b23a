#include "panetext/outputrecord.h"

#include <QDir>

#include <algorithm>

namespace panetext {

QString PositionText(int index, int count)
{
    return QString::number(index + 1) + QLatin1Char('/') + QString::number(count);
}

QString DirectoryText(const QString &directory, const QString &home)
{
    const QString homeDir = QDir::cleanPath(home);
    if (homeDir.isEmpty() || homeDir == QLatin1String("/"))
        return directory;
    if (directory == homeDir)
        return QStringLiteral("~");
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

QString DurationText(qint64 milliseconds)
{
    milliseconds = std::max<qint64>(0, milliseconds);
    if (milliseconds < 10'000) {
        const qint64 tenths = milliseconds / 100;
        return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QStringLiteral(" 秒");
    }
    const qint64 seconds = milliseconds / 1000;
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" 秒");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" 分 ") + QString::number(seconds % 60)
               + QStringLiteral(" 秒");
    return QString::number(seconds / 3600) + QStringLiteral(" 時間 ") + QString::number(seconds / 60 % 60)
           + QStringLiteral(" 分");
}

} // namespace panetext
