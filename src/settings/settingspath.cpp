#include "settings/settingspath.h"

#include "platform/filereplace.h"
#include "platform/ownpath.h"
#include "platform/profile.h"
#include "platform/regularfile.h"
#include "settings/applicationpath.h"
#include "settings/settingsmessage.h"
#include "version/project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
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

// A settings file the profile functions read: a regular file of at most
// their limit that the user may read.
bool isReadableSettingsFile(const QString &path)
{
    struct stat status;
    const QByteArray name = QFile::encodeName(path);
    return ::stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode)
           && status.st_size <= platform::kLargestProfileFile && ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0;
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
        return QDir::cleanPath(configured);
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

// A designed file is read only where it is the user's: no other user owns
// it, may write it, or planted a link to it.
bool isOwnReadableSettingsFile(const QString &designed)
{
    return isReadableSettingsFile(designed) && !platform::HazardOfFile(designed);
}

bool designedFileUsable(const QString &designed)
{
    return !IsInstalledCopy() && canCreateFilesIn(ApplicationFolder())
           && (isMissing(designed) || isOwnReadableSettingsFile(designed));
}

} // namespace

QString DesignedSettingsFilePath()
{
    QString folder = ApplicationFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + iniFileName();
}

bool IsInstalledCopy()
{
    const QString folder = ApplicationFolder();
    if (QFileInfo(folder).fileName() != QLatin1String("bin"))
        return false;
    const QString entry = folder + QStringLiteral("/../share/applications/") + QStringLiteral(QUORVEL_APP_ID ".desktop");
    return isRegularFile(entry);
}

QString OwnSettingsFilePath()
{
    return configHome() + QStringLiteral("/quorvel/") + iniFileName();
}

QString SettingsFilePath()
{
    const QString designed = DesignedSettingsFilePath();
    if (designedFileUsable(designed))
        return designed;
    const QString own = OwnSettingsFilePath();
    // With nowhere else to go, a designed file that can be written is written
    // in place.
    if (!canBeMadeAndWritten(QFileInfo(own).path()) && !isWritableRegularFile(own) && isWritableRegularFile(designed)
        && isOwnReadableSettingsFile(designed))
        return designed;
    return own;
}

QString SettingsReadPath()
{
    const QString path = SettingsFilePath();
    const QString designed = DesignedSettingsFilePath();
    if (path == designed)
        return path;
    if (!isMissing(path) && !platform::HazardOnPath(path))
        return path;
    // The own file is not there yet, or may not be read: the designed file
    // stands in, unless it is not the user's either.
    if (!isReadableSettingsFile(designed) || !platform::HazardOfFile(designed))
        return designed;
    return isMissing(path) ? path : QString();
}

WriteTarget SettingsWriteTarget()
{
    const QString path = SettingsFilePath();
    const QString designed = DesignedSettingsFilePath();
    if (path == designed)
        return {path, {}};
    // Checked before anything is made on the way and again after, so that
    // nothing another user put there in between is used.
    if (const auto hazard = platform::HazardOnPath(path))
        return {{}, UnsafePathMessage(path, *hazard)};
    makeFolders(QFileInfo(path).path());
    if (const auto hazard = platform::HazardOnPath(path))
        return {{}, UnsafePathMessage(path, *hazard)};
    const bool designedReadable = isReadableSettingsFile(designed);
    const auto designedHazard = designedReadable ? platform::HazardOfFile(designed) : std::nullopt;
    const bool designedUnread = !isMissing(designed) && (designedHazard || !designedReadable);
    if (isMissing(path) && !designedUnread) {
        if (const auto seed = platform::ReadRegularFile(designed, platform::kLargestProfileFile))
            platform::ReplaceFileContent(path, *seed, kPrivateFileMode);
    }
    if (designedHazard)
        return {path, NotOwnDesignedFileMessage(designed, path, *designedHazard)};
    return {path, designedUnread ? SavedElsewhereMessage(designed, path) : QString()};
}

} // namespace settings
