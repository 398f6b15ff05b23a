/*
 * Turns process signals into Qt signals by way of a pipe. onSignal writes the signal's number, the
 * notifier sees the read end become readable in the event loop, and readSignals emits sessionEnds
 * for each byte. The pipe is file-wide because a signal handler is given no object.
 */
#include "app/sessionend.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

constexpr std::array kSessionSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe from the handler to the event loop: read end, write end.
int signalPipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to check.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

void handleSignals(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSessionSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SessionEndSignals::SessionEndSignals(QObject *parent) : QObject(parent)
{
    if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEndSignals::readSignals);
    // Installed last, so a signal finds the pipe open.
    handleSignals(onSignal);
}

SessionEndSignals::~SessionEndSignals()
{
    if (!m_notifier)
        return;
    // Default handling returns before the pipe closes, so onSignal never writes to a closed
    // descriptor.
    handleSignals(SIG_DFL);
    delete m_notifier;
    for (int &end : signalPipe) {
        ::close(end);
        end = -1;
    }
}

void SessionEndSignals::readSignals()
{
    unsigned char numbers[16];
    ssize_t got;
    // The read end is non-blocking, so an empty pipe ends the loop with -1 instead of stalling the
    // event loop.
    while ((got = ::read(signalPipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i)
            Q_EMIT sessionEnds(numbers[i]);
    }
}

} // namespace app
