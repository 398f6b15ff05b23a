#include "platform/drives.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

namespace platform {

void ChangeDrive(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        throw Error(QStringLiteral("no such drive: ") + path.left(1));
}

void ChangeDirectory(const QString &path)
{
    if (path.isEmpty())
        throw Error(QStringLiteral("chdir: empty path"));
    if (::chdir(QFile::encodeName(path).constData()) != 0)
        throwSystemError(QStringLiteral("chdir ") + path, errno);
}

QString CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throwSystemError(QStringLiteral("getcwd"), errno);
        buffer.resize(buffer.size() * 2);
    }
    return QFile::decodeName(buffer.data());
}

} // namespace platform
