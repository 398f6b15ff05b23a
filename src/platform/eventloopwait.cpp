/*
 * Blocks the caller until a process has ended and its work is done, while a local event loop keeps
 * delivering events. The process's end, the work's descriptor and a timer all lead into step(),
 * which quits the loop once both conditions hold. cancel() quits it early and makes the wait
 * return false.
 */
#include "platform/eventloopwait.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/wait.h>

namespace platform {

namespace {

bool hasEnded(pid_t pid)
{
    return WaitForExitWithin(pid, -1, 0);
}

} // namespace

bool EventLoopWait::waitForExit(pid_t pid, int pidfd, WaitWork *work)
{
    // Returning here leaves work unstarted and emits neither signal.
    if (WaitForExitWithin(pid, pidfd, m_quiet))
        return true;

    QEventLoop loop;
    m_loop = &loop;
    m_waiting = true;
    m_cancelled = false;
    Q_EMIT waitStarted();

    bool ended = false;
    QTimer stepTimer;
    stepTimer.setSingleShot(true);
    const auto step = [&] {
        const int next = work->step();
        if (ended && work->done())
            loop.quit();
        else if (next >= 0 && !stepTimer.isActive())
            stepTimer.start(next);
    };
    if (work) {
        const int wake = work->start();
        if (wake >= 0) {
            auto *notifier = new QSocketNotifier(wake, QSocketNotifier::Read, &loop);
            connect(notifier, &QSocketNotifier::activated, &loop, step);
        }
        connect(&stepTimer, &QTimer::timeout, &loop, step);
    }
    const auto processEnded = [&] {
        // The end can be seen both by the direct check below and by a notifier or poll; work must
        // hear of it once.
        if (ended)
            return;
        ended = true;
        if (!work) {
            loop.quit();
            return;
        }
        work->processEnded();
        step();
    };

    // A process descriptor becomes readable when the process ends; kernels
    // without one are polled.
    QTimer poll;
    if (pidfd >= 0) {
        auto *notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, &loop);
        connect(notifier, &QSocketNotifier::activated, &loop, [&, notifier] {
            // The descriptor stays readable after the end and would fire again on each pass of the
            // loop.
            notifier->setEnabled(false);
            processEnded();
        });
    } else {
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (hasEnded(pid)) {
                poll.stop();
                processEnded();
            }
        });
        poll.start(5);
    }
    if (work)
        step();
    if (hasEnded(pid))
        processEnded();
    // A quit() before exec() has no effect, so a cancel from a waitStarted() handler or an end
    // already seen must be caught here, or the loop could run on with nothing to stop it.
    if (!m_cancelled && !(ended && (!work || work->done())))
        loop.exec();

    m_loop = nullptr;
    m_waiting = false;
    Q_EMIT waitFinished();
    return !m_cancelled;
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
