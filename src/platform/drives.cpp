#include "platform/drives.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

void ChangeDrive(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        throw Error(QStringLiteral("no such drive: ") + path.left(1));
}

QString HomeFolder()
{
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty())
        return QFile::decodeName(home);
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_dir)
        throw Error(QStringLiteral("no home folder"));
    return QFile::decodeName(entry->pw_dir);
}

namespace {

QString withHomeFolder(const QString &path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return HomeFolder() + path.mid(1);
    return path;
}

} // namespace

void ChangeDirectory(const QString &path)
{
    EnterFolder(withHomeFolder(path));
}

void EnterFolder(const QString &path)
{
    if (path.isEmpty())
        throw Error(QStringLiteral("chdir: empty path"), ENOENT);
    std::optional<QString> left;
    try {
        left = CurrentDirectory();
    } catch (const Error &) {
        // The directory left is gone: there is no previous one to go back to.
    }
    if (::chdir(QFile::encodeName(path).constData()) != 0)
        throwSystemError(QStringLiteral("chdir ") + path, errno);
    if (left)
        qputenv("OLDPWD", QFile::encodeName(*left));
    else
        qunsetenv("OLDPWD");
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
