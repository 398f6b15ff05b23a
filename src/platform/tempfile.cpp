#include "platform/tempfile.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Holes are punched in whole blocks of this size, the usual page and block size.
constexpr qint64 kReleaseUnit = 4096;

TempNameSource &nameSource()
{
    static TempNameSource source = GetTempName;
    return source;
}

// A second open file on the descriptor's file, reached through the
// descriptor itself rather than by a name someone could swap.
int reopen(int fd, int flags)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::open(self.constData(), flags | O_CLOEXEC);
}

} // namespace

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

TempNameSource SetTempNameSourceForTesting(TempNameSource source)
{
    TempNameSource old = std::move(nameSource());
    nameSource() = source ? std::move(source) : TempNameSource(GetTempName);
    return old;
}

TemporaryOutputFile::TemporaryOutputFile()
{
    const QString folder = TemporaryFolder();
    for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
        const QString candidate = BuildPath(folder, nameSource()());
        if (FileExists(candidate))
            continue;
        const QByteArray name = QFile::encodeName(candidate);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) // someone took the name between the test and the create
                continue;
            throwSystemError(QStringLiteral("create ") + candidate, errno);
        }
        struct stat st;
        const int append = ::fstat(fd, &st) == 0 ? reopen(fd, O_WRONLY | O_APPEND) : -1;
        if (append < 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(name.constData());
            throwSystemError(QStringLiteral("open for appending ") + candidate, err);
        }
        m_path = candidate;
        m_fd = fd;
        m_appendFd = append;
        m_device = st.st_dev;
        m_inode = st.st_ino;
        return;
    }
    throw Error(QStringLiteral("no free temporary name in %1 after %2 tries").arg(folder).arg(kTemporaryNameTries));
}

TemporaryOutputFile::~TemporaryOutputFile()
{
    if (!m_removed) {
        try {
            remove();
        } catch (const Error &) {
        }
    }
    ::close(m_appendFd);
    ::close(m_fd);
}

qsizetype TemporaryOutputFile::read(char *buffer, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size_t(size));
        if (n >= 0) {
            m_readOffset += n;
            return n;
        }
        if (errno != EINTR)
            return -1;
    }
}

qint64 TemporaryOutputFile::size() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

void TemporaryOutputFile::releaseRead()
{
    const qint64 end = m_readOffset / kReleaseUnit * kReleaseUnit;
    if (!m_canRelease || end <= m_released)
        return;
    if (::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, m_released, end - m_released) == 0)
        m_released = end;
    else if (errno == EOPNOTSUPP || errno == ENOSYS)
        m_canRelease = false;
}

qint64 TemporaryOutputFile::allocatedBytes() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
}

bool TemporaryOutputFile::fileSystemFull() const
{
    struct statvfs fs;
    if (::fstatvfs(m_fd, &fs) != 0)
        return false;
    // Root may also write into the blocks kept back for it.
    return (::geteuid() == 0 ? fs.f_bfree : fs.f_bavail) == 0;
}

void TemporaryOutputFile::remove()
{
    m_removed = true;
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return;
        throwSystemError(QStringLiteral("delete ") + m_path, errno);
    }
    if (st.st_dev != m_device || st.st_ino != m_inode)
        return;
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        throwSystemError(QStringLiteral("delete ") + m_path, errno);
}

} // namespace platform
