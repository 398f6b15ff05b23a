/*
 * Blocks a reader until a file changes, another descriptor wakes it, or time runs out. The
 * constructor tries to set up an inotify watch, and a negative m_inotify marks that there is none.
 * wait() then polls wakeFd alone with a shorter timeout.
 */
#include "platform/writewatch.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// Without a watch, a write is noticed after this at the latest.
constexpr int kUnwatchedMilliseconds = 5;

} // namespace

WriteWatch::WriteWatch(int fd)
{
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::inotify_add_watch(m_inotify, self.constData(), IN_MODIFY) < 0) {
        ::close(m_inotify);
        m_inotify = -1;
    }
}

WriteWatch::~WriteWatch()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void WriteWatch::wait(int wakeFd, int milliseconds)
{
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {m_inotify, POLLIN, 0}};
    const nfds_t count = m_inotify >= 0 ? 2 : 1;
    const int timeout = m_inotify >= 0 ? milliseconds : std::min(milliseconds, kUnwatchedMilliseconds);
    while (::poll(fds, count, timeout) < 0 && errno == EINTR) {
    }
    // Events left unread would end the next wait at once. The descriptor is non-blocking, so the
    // loop stops when the queue is empty.
    if (count == 2 && (fds[1].revents & POLLIN)) {
        char events[4096];
        while (::read(m_inotify, events, sizeof events) > 0) {
        }
    }
}

} // namespace platform
