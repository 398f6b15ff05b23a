#include "platform/eventloopwait.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/wait.h>

namespace platform {

namespace {

bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid;
}

} // namespace

bool EventLoopWait::waitForExit(pid_t pid, int pidfd)
{
    if (hasEnded(pid)) // a quick command needs no event loop at all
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
