/*
 * Keeps a command's report in an anonymous memory file, which the constructor opens and the
 * destructor closes, and copies out its whole content on request.
 */
#include "platform/reportchannel.h"

#include "platform/error.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

ReportChannel::ReportChannel() : m_fd(::memfd_create("quorvel-report", MFD_CLOEXEC))
{
    if (m_fd < 0)
        throwSystemError(QStringLiteral("memfd_create"), errno);
}

ReportChannel::~ReportChannel()
{
    ::close(m_fd);
}

QByteArray ReportChannel::read() const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || status.st_size <= 0)
        return {};
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Reads at an explicit offset, so the file position stays where it is; a command writing
        // through an inherited copy of the descriptor shares that position.
        const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace platform
