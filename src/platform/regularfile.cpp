#include "platform/regularfile.h"

#include "platform/descriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads to the end of the file; nothing when it grows past limit meanwhile or
// a read fails.
std::optional<QByteArray> readToEnd(int fd, qsizetype expected, qsizetype limit)
{
    // One byte more than expected, so the end of the file is seen at once.
    QByteArray content(qMin(expected, limit) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (content.size() > limit)
                return std::nullopt;
            content.resize(qMin(content.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, content.data() + filled, size_t(content.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit)
        return std::nullopt;
    content.truncate(filled);
    return content;
}

} // namespace

std::optional<QByteArray> ReadRegularFile(const QString &path, qsizetype limit)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return std::nullopt;
    struct stat status;
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit)
        return std::nullopt;
    try {
        return readToEnd(file.get(), qsizetype(status.st_size), limit);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace platform
