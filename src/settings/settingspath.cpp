#include "settings/settingspath.h"

#include "settings/applicationpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace settings {

namespace {

QString iniFileName()
{
    return ExecutableBaseName() + QStringLiteral(".ini");
}

bool canCreateFilesIn(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString configHome()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base
    // directory rules say.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString DesignedSettingsFilePath()
{
    QString folder = ApplicationFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + iniFileName();
}

QString SettingsFilePath()
{
    const QString designed = DesignedSettingsFilePath();
    if (QFileInfo::exists(designed) || canCreateFilesIn(ApplicationFolder()))
        return designed;
    return configHome() + QStringLiteral("/quorvel/") + iniFileName();
}

} // namespace settings
