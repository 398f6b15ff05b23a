#pragma once

#include "platform/launcher.h"

#include <QObject>

class QEventLoop;

namespace platform {

// Waits for the interpreter inside a local event loop, so the window keeps
// painting while a command runs, and lets the window end the command early.
// A command that ends within a short first wait never enters the loop. In
// the loop the work is stepped when its descriptor wakes it or when it asks
// to be, and the wait lasts until the work is done after the process ended.
// What input the window takes meanwhile is the window's business.
class EventLoopWait : public QObject, public ProcessWait
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool waitForExit(pid_t pid, int pidfd, WaitWork *work) override;
    int killGraceMilliseconds() const override { return m_killGrace; }
    // Tests that end commands which ignore SIGTERM set a shorter grace.
    void setKillGraceMilliseconds(int milliseconds) { m_killGrace = milliseconds; }
    // Tests of a command that ends within the first wait, on a machine that
    // may be too loaded to end it within the usual one, set a longer wait.
    void setQuietMilliseconds(int milliseconds) { m_quiet = milliseconds; }

public Q_SLOTS:
    // Ends the command now running; does nothing when none runs.
    void cancel();

Q_SIGNALS:
    // Around the loop: the window holds its input in between.
    void waitStarted();
    void waitFinished();

private:
    // Most commands end within this first wait; the window does not notice
    // them and is not repainted for them twice.
    static constexpr int kQuietMilliseconds = 20;

    int m_killGrace = kKillGraceMilliseconds;
    int m_quiet = kQuietMilliseconds;
    bool m_waiting = false;
    bool m_cancelled = false;
    QEventLoop *m_loop = nullptr;
};

} // namespace platform
