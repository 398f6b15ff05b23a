/*
 * Makes a scratch file in the temporary folder and holds two open files on it: output is appended
 * through one and read through the other, so neither moves the other's offset. The constructor
 * tries for a nameless file first and then draws names, and either way keep() records the
 * descriptors, the file's identity and the exit handler. While reading goes on, releaseRead() can
 * give consumed blocks back to the file system. remove(), which the destructor also calls, does
 * its work once: it empties the file and deletes its name.
 */
#include "platform/tempfile.h"

#include "platform/background.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Holes are punched in whole blocks of this size, the usual page and block size.
constexpr qint64 kReleaseUnit = 4096;
// A file at least this large is emptied and closed in the background.
constexpr qint64 kFreedInBackgroundFrom = qint64(1) << 20;

TempNameSource &nameSource()
{
    static TempNameSource source = GetTempName;
    return source;
}

std::atomic<bool> &namelessFiles()
{
    static std::atomic<bool> allowed = true;
    return allowed;
}

bool namelessAllowed()
{
    return namelessFiles().load();
}

// The file system (or the kernel) cannot make a file without a name.
bool cannotBeNameless(int error)
{
    // A kernel that does not know O_TMPFILE sees a folder being opened for writing and answers
    // EISDIR.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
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
    static const QString fallback = QStringLiteral("/tmp");
    const QByteArray setting = qgetenv("TMPDIR");
    if (setting.isEmpty())
        return fallback;
    struct stat st;
    if (::stat(setting.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(setting.constData(), W_OK | X_OK) != 0)
        return fallback;
    // The canonical path is empty when the folder has vanished since the test above.
    const QString folder = QDir(QFile::decodeName(setting)).canonicalPath();
    return folder.isEmpty() ? fallback : folder;
}

QString GetTempName()
{
    // The bound is exclusive, so the largest number is 0xFFFFF and five digits are enough; 42
    // gives "2a", padded and raised to "0002A".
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
    // lstat() does not follow links, so a symbolic link that points nowhere still counts as a
    // taken name.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool SetNamelessFilesForTesting(bool allowed)
{
    return namelessFiles().exchange(allowed);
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
    if (namelessAllowed()) {
        // With O_TMPFILE, O_EXCL means that the file cannot be linked to a name later.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            keep(fd, QString());
            return;
        }
        if (!cannotBeNameless(errno))
            throwSystemError(QStringLiteral("create a file without a name in ") + folder, errno);
    }
    // Held before the file is made, so that no moment leaves the name behind.
    m_atDeath.emplace();
    for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
        const QString candidate = BuildPath(folder, nameSource()());
        if (FileExists(candidate))
            continue;
        const QByteArray name = QFile::encodeName(candidate);
        // O_EXCL settles whether the name is free; the test before it only spares a vain attempt.
        // It also refuses a symbolic link under that name.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) // someone took the name between the test and the create
                continue;
            throwSystemError(QStringLiteral("create ") + candidate, errno);
        }
        keep(fd, candidate);
        // Comes after keep(), which sets m_fd.
        m_atDeath->removeFile(m_fd, name);
        return;
    }
    throw Error(QStringLiteral("no free temporary name in %1 after %2 tries").arg(folder).arg(kTemporaryNameTries));
}

// Takes the new file's descriptor, and opens the one for appending.
void TemporaryOutputFile::keep(int fd, const QString &path)
{
    struct stat st;
    // A dup() would share offset and flags with fd; opening the file anew gives the writer its own
    // offset and O_APPEND.
    const int append = ::fstat(fd, &st) == 0 ? reopen(fd, O_WRONLY | O_APPEND) : -1;
    if (append < 0) {
        // Saved before close() and unlink() can overwrite it. The clean-up is done here because a
        // constructor that throws never reaches the destructor.
        const int err = errno;
        ::close(fd);
        if (!path.isEmpty())
            ::unlink(QFile::encodeName(path).constData());
        throwSystemError(QStringLiteral("open for appending ") + (path.isEmpty() ? TemporaryFolder() : path), err);
    }
    m_path = path;
    m_fd = fd;
    m_appendFd = append;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_atExit.emplace([this] {
        [[maybe_unused]] const int emptied = ::ftruncate(m_fd, 0);
        deleteName();
        if (m_atDeath)
            m_atDeath->release();
    });
}

TemporaryOutputFile::~TemporaryOutputFile()
{
    // An exception leaving a destructor would end the program, so a name that cannot be deleted is
    // passed over here.
    try {
        remove();
    } catch (const Error &) {
    }
    if (m_appendFd >= 0)
        ::close(m_appendFd);
    if (m_fd >= 0)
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
    // Rounded down to whole units: after 10000 bytes read, end is 8192, and the last 1808 bytes
    // wait for a later call.
    const qint64 end = m_readOffset / kReleaseUnit * kReleaseUnit;
    if (!m_canRelease || end <= m_released)
        return;
    // Failures other than the two below leave m_released unchanged, so the next call tries the
    // same range again.
    if (::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, m_released, end - m_released) == 0)
        m_released = end;
    else if (errno == EOPNOTSUPP || errno == ENOSYS)
        m_canRelease = false;
}

qint64 TemporaryOutputFile::allocatedBytes() const
{
    struct stat st;
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks are
    // 4096 bytes.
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
    if (m_removed)
        return;
    // Set before anything can throw, so the destructor does not repeat a removal that failed.
    m_removed = true;
    // The exit handler uses m_fd, so it is dropped before that descriptor is given away below.
    m_atExit.reset();
    const bool large = size() >= kFreedInBackgroundFrom;
    if (!large)
        [[maybe_unused]] const int emptied = ::ftruncate(m_fd, 0);
    const int error = deleteName();
    m_atDeath.reset();
    if (large) {
        // The job owns both descriptors from here on; the -1 left in the members keeps the
        // destructor from closing them a second time.
        FreeInBackground([fd = std::exchange(m_fd, -1), appendFd = std::exchange(m_appendFd, -1)] {
            [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
            ::close(appendFd);
            ::close(fd);
        });
    }
    if (error != 0)
        throwSystemError(QStringLiteral("delete ") + m_path, error);
}

// Deletes the name if it still names this file; returns 0, or the errno of
// the failure.
int TemporaryOutputFile::deleteName() const
{
    if (m_path.isEmpty())
        return 0;
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    // Inode numbers are unique only within one device, so both must match.
    if (st.st_dev != m_device || st.st_ino != m_inode)
        return 0;
    // A name that disappeared after the lstat() counts as deleted.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

} // namespace platform
