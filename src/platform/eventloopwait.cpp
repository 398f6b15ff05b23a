#include "platform/eventloopwait.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/wait.h>

namespace platform {

namespace {

// Most commands end within this; the window does not notice them and is not
// repainted for them twice.
constexpr int kQuietMilliseconds = 20;

bool hasEnded(pid_t pid)
{
    return WaitForExitWithin(pid, -1, 0);
}

} // namespace

bool EventLoopWait::waitForExit(pid_t pid, int pidfd)
{
    if (WaitForExitWithin(pid, pidfd, kQuietMilliseconds))
        return true;

    QEventLoop loop;
    m_loop = &loop;
    m_waiting = true;
    m_cancelled = false;
    Q_EMIT waitStarted();

    // A process descriptor becomes readable when the process ends; kernels
    // without one are polled.
    QSocketNotifier *notifier = nullptr;
    QTimer poll;
    if (pidfd >= 0) {
        notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, &loop);
        connect(notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    } else {
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (hasEnded(pid))
                loop.quit();
        });
        poll.start(5);
    }
    if (!hasEnded(pid) && !m_cancelled)
        loop.exec();

    m_loop = nullptr;
    m_waiting = false;
    Q_EMIT waitFinished();
    return !m_cancelled || hasEnded(pid);
}

void EventLoopWait::cancel()
{
    if (!m_waiting)
        return;
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

} // namespace platform
