#include "platform/filereplace.h"

#include "platform/descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Writes content into the file from its start; 0, or the errno.
int writeAll(int fd, QByteArrayView content)
{
    constexpr qsizetype kLargestWrite = qsizetype(1) << 30;
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t written =
            ::pwrite(fd, content.data() + done, size_t(qMin(content.size() - done, kLargestWrite)), off_t(done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += written;
    }
    return 0;
}

int syncedOrError(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A file of a fresh name in folder, made for this write alone.
struct TemporaryFile
{
    Descriptor file;
    QByteArray path;
    int error = 0;
};

QByteArray folderOf(const QByteArray &path)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
}

// A temporary of NAME is ".NAME.tmp" and 16 random hexadecimal digits: a
// name no one gives a file of their own, so that one left behind can be told
// from a file of the user's.
constexpr qsizetype kTemporaryDigits = 16;

QByteArray temporaryPrefix(const QByteArray &target)
{
    return "." + QFile::encodeName(QFileInfo(QFile::decodeName(target)).fileName()) + ".tmp";
}

QByteArray temporarySuffix()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(kTemporaryDigits, '0');
}

bool isTemporaryName(const char *entry, const QByteArray &prefix)
{
    const QByteArrayView name(entry);
    if (!name.startsWith(prefix) || name.size() != prefix.size() + kTemporaryDigits)
        return false;
    const QByteArrayView suffix = name.sliced(prefix.size());
    return std::all_of(suffix.begin(), suffix.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the temporaries of target that a writer left when it was killed:
// the user's own regular files of a temporary's name, with no other link,
// that no writer holds locked.
void removeStaleTemporaries(const QByteArray &target)
{
    const Descriptor folder(::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return;
    DIR *entries = ::fdopendir(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    if (!entries)
        return;
    const QByteArray prefix = temporaryPrefix(target);
    while (const dirent *entry = ::readdir(entries)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        struct stat named;
        if (::fstatat(folder.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
            || named.st_uid != ::geteuid() || named.st_nlink != 1)
            continue;
        const Descriptor file(::openat(folder.get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened;
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
            continue;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // its writer is at work
        struct stat still;
        if (::fstatat(folder.get(), entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 && still.st_ino == opened.st_ino
            && still.st_dev == opened.st_dev)
            ::unlinkat(folder.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

// The temporary is held locked from its creation until it has taken the
// target's place, so that no other save takes it for one left behind.
TemporaryFile createBeside(const QByteArray &target, mode_t mode)
{
    const QByteArray stem = folderOf(target) + '/' + temporaryPrefix(target);
    TemporaryFile temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.path = stem + temporarySuffix();
        temporary.file.reset(::open(temporary.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (temporary.file.get() < 0) {
            temporary.error = errno;
            if (temporary.error != EEXIST)
                break;
            continue;
        }
        struct stat made;
        if (::flock(temporary.file.get(), LOCK_EX) != 0 || ::fstat(temporary.file.get(), &made) != 0) {
            temporary.error = errno;
            ::unlink(temporary.path.constData());
            temporary.file.reset();
            break;
        }
        // Another save removed it before the lock was taken: a new name.
        if (made.st_nlink == 0)
            continue;
        temporary.error = 0;
        return temporary;
    }
    temporary.file.reset();
    return temporary;
}

// Syncs the folder, so the rename that just ran survives a power loss too.
void syncFolderOf(const QByteArray &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
    const Descriptor directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        ::fsync(directory.get());
}

enum class Outcome { Done, Failed, WriteInPlace };

// The new content in a file of its own, then renamed over path. Gives up in
// favour of a write in place where the new file could not be given the old
// one's group or could not be made in the folder at all.
Outcome replaceByRename(const QByteArray &path, const struct stat *existing, QByteArrayView content,
                        mode_t newFileMode, int &error)
{
    TemporaryFile temporary = createBeside(path, existing ? (existing->st_mode & 07777) : newFileMode);
    if (temporary.file.get() < 0) {
        error = temporary.error;
        const bool folderRefused = error == EACCES || error == EPERM || error == EROFS;
        return existing && folderRefused ? Outcome::WriteInPlace : Outcome::Failed;
    }
    const auto discard = [&](int failure) {
        ::unlink(temporary.path.constData());
        error = failure;
        return Outcome::Failed;
    };
    if (existing) {
        struct stat made;
        if (::fstat(temporary.file.get(), &made) != 0)
            return discard(errno);
        if (made.st_gid != existing->st_gid && ::fchown(temporary.file.get(), uid_t(-1), existing->st_gid) != 0) {
            ::unlink(temporary.path.constData());
            return Outcome::WriteInPlace;
        }
        // The mode as it was, setuid and sticky bits too, whatever the umask.
        if (::fchmod(temporary.file.get(), existing->st_mode & 07777) != 0)
            return discard(errno);
    }
    if (const int failure = writeAll(temporary.file.get(), content))
        return discard(failure);
    if (const int failure = syncedOrError(temporary.file.get()))
        return discard(failure);
    if (::rename(temporary.path.constData(), path.constData()) != 0)
        return discard(errno);
    temporary.file.reset();
    syncFolderOf(path);
    error = 0;
    return Outcome::Done;
}

// The new content written over the existing file. Its room is reserved first,
// so a full disk is found before any old byte is gone where the file system
// can tell.
int writeInPlace(const QByteArray &path, QByteArrayView content, mode_t newFileMode)
{
    const Descriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, newFileMode));
    if (file.get() < 0)
        return errno;
    struct stat status;
    if (::fstat(file.get(), &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? EISDIR : ENOTSUP;
    if (content.size() > 0 && ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(content.size())) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    if (const int failure = writeAll(file.get(), content))
        return failure;
    if (::ftruncate(file.get(), off_t(content.size())) != 0)
        return errno;
    return syncedOrError(file.get());
}

} // namespace

int ReplaceFileContent(const QString &path, QByteArrayView content, mode_t newFileMode)
{
    const QByteArray name = QFile::encodeName(path);
    removeStaleTemporaries(name);
    struct stat link;
    if (::lstat(name.constData(), &link) != 0) {
        if (errno != ENOENT)
            return errno;
        int error = 0;
        replaceByRename(name, nullptr, content, newFileMode, error);
        return error;
    }
    struct stat target = link;
    if (S_ISLNK(link.st_mode) && ::stat(name.constData(), &target) != 0) {
        // A link to a file not yet there: the file is made where the link points.
        return errno == ENOENT ? writeInPlace(name, content, newFileMode) : errno;
    }
    if (!S_ISREG(target.st_mode))
        return S_ISDIR(target.st_mode) ? EISDIR : ENOTSUP;
    // A file one may not write is not replaced either.
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    const bool renameWouldChangeIt = S_ISLNK(link.st_mode) || target.st_nlink > 1 || target.st_uid != ::geteuid();
    if (!renameWouldChangeIt) {
        int error = 0;
        if (replaceByRename(name, &target, content, newFileMode, error) != Outcome::WriteInPlace)
            return error;
    }
    return writeInPlace(name, content, newFileMode);
}

} // namespace platform
