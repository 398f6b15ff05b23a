#include "settings/settingspath.h"

#include "platform/filereplace.h"
#include "platform/profile.h"
#include "platform/regularfile.h"
#include "settings/applicationpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

// Folders and the file made in the user's configuration hold command lines.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

QString iniFileName()
{
    return ExecutableBaseName() + QStringLiteral(".ini");
}

bool canCreateFilesIn(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool isMissing(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
}

bool isRegularFile(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// True when folder exists and can take new files, or when the nearest folder
// above it that exists can.
bool canBeMadeAndWritten(const QString &folder)
{
    QString existing = folder;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    return QFileInfo(existing).isDir() && canCreateFilesIn(existing);
}

bool isWritableRegularFile(const QString &path)
{
    return isRegularFile(path) && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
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

// Makes folder and each missing folder above it.
void makeFolders(const QString &folder)
{
    if (folder.isEmpty() || QFileInfo::exists(folder))
        return;
    makeFolders(QFileInfo(folder).path());
    ::mkdir(QFile::encodeName(folder).constData(), kPrivateFolderMode);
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
    if (canCreateFilesIn(ApplicationFolder()) && (isMissing(designed) || isRegularFile(designed)))
        return designed;
    const QString ownFolder = configHome() + QStringLiteral("/quorvel");
    const QString own = ownFolder + QLatin1Char('/') + iniFileName();
    // With nowhere else to go, a designed file that can be written is written
    // in place.
    if (!canBeMadeAndWritten(ownFolder) && !isWritableRegularFile(own) && isWritableRegularFile(designed))
        return designed;
    return own;
}

QString SettingsReadPath()
{
    const QString path = SettingsFilePath();
    const QString designed = DesignedSettingsFilePath();
    return path != designed && isMissing(path) ? designed : path;
}

QString SettingsWritePath()
{
    const QString path = SettingsFilePath();
    const QString designed = DesignedSettingsFilePath();
    if (path == designed)
        return path;
    makeFolders(QFileInfo(path).path());
    if (isMissing(path)) {
        if (const auto seed = platform::ReadRegularFile(designed, platform::kLargestProfileFile))
            platform::ReplaceFileContent(path, *seed, kPrivateFileMode);
    }
    return path;
}

} // namespace settings
