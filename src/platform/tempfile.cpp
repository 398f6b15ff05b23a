#include "platform/tempfile.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString TemporaryFolder()
{
    // Qt gives the empty path for a TMPDIR that does not exist; joining a name
    // to it would land in "/".
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        throw Error(QStringLiteral("no usable temporary folder"));
    return folder;
}

QString GetTempName()
{
    const quint32 digits = QRandomGenerator::global()->bounded(0x100000u);
    return QStringLiteral("rad") + QString::number(digits, 16).rightJustified(5, QLatin1Char('0')).toUpper()
           + QStringLiteral(".tmp");
}

QString BuildPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool FileExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

TemporaryOutputFile::TemporaryOutputFile()
{
    const QString folder = TemporaryFolder();
    for (;;) {
        QString candidate;
        do
            candidate = BuildPath(folder, GetTempName());
        while (FileExists(candidate));
        m_fd = ::open(QFile::encodeName(candidate).constData(),
                      O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_path = candidate;
            return;
        }
        if (errno != EEXIST) // someone took the name between the test and the create
            throwSystemError(QStringLiteral("create ") + candidate, errno);
    }
}

TemporaryOutputFile::~TemporaryOutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_removed)
        ::unlink(QFile::encodeName(m_path).constData());
}

QByteArray TemporaryOutputFile::readAll() const
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        throwSystemError(QStringLiteral("open ") + m_path, errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throwSystemError(QStringLiteral("stat ") + m_path, err);
    }
    QByteArray content;
    if (st.st_size > 0) {
        content.resize(st.st_size);
        qsizetype filled = 0;
        char tail[65536];
        for (;;) {
            // Fill the measured size in place; anything past it (a background
            // job still writing) is appended from a small buffer.
            const bool inPlace = filled < content.size();
            char *target = inPlace ? content.data() + filled : tail;
            const size_t room = inPlace ? size_t(content.size() - filled) : sizeof tail;
            const ssize_t n = ::read(fd, target, room);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int err = errno;
                ::close(fd);
                throwSystemError(QStringLiteral("read ") + m_path, err);
            }
            if (n == 0)
                break;
            if (!inPlace)
                content.append(tail, n);
            filled += n;
        }
        content.truncate(filled);
    }
    ::close(fd);
    return content;
}

void TemporaryOutputFile::remove()
{
    m_removed = true;
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        throwSystemError(QStringLiteral("delete ") + m_path, errno);
}

} // namespace platform
