/*
 * Checks drive names and moves or reads the current directory through chdir and getcwd, throwing
 * Error on failure. The directory belongs to the whole process, so a change affects relative paths
 * on every thread.
 */
#include "platform/drives.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

void ChangeDrive(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        throw Error(QStringLiteral("no such drive: ") + path.left(1));
}

namespace {

QString homeFolder()
{
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty())
        return QFile::decodeName(home);
    // An unset or empty HOME falls back to the password entry of the real user.
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_dir)
        throw Error(QStringLiteral("no home folder"));
    return QFile::decodeName(entry->pw_dir);
}

QString withHomeFolder(const QString &path)
{
    // With home "/home/me", "~/src" becomes "/home/me/src": only the "~" is cut, the slash stays.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return homeFolder() + path.mid(1);
    return path;
}

} // namespace

void ChangeDirectory(const QString &path)
{
    if (path.isEmpty())
        throw Error(QStringLiteral("chdir: empty path"));
    const QString target = withHomeFolder(path);
    if (::chdir(QFile::encodeName(target).constData()) != 0)
        throwSystemError(QStringLiteral("chdir ") + target, errno);
}

QString CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the path did not fit, so the buffer doubles and getcwd runs again.
        if (errno != ERANGE)
            throwSystemError(QStringLiteral("getcwd"), errno);
        buffer.resize(buffer.size() * 2);
    }
    return QFile::decodeName(buffer.data());
}

} // namespace platform
