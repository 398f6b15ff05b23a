#pragma once

#include "platform/launcher.h"

#include <QObject>

class QEventLoop;

namespace platform {

// Waits for the interpreter inside a local event loop, so the window keeps
// painting while a command runs, and lets the window end the command early.
// What input the window takes meanwhile is the window's business.
class EventLoopWait : public QObject, public ProcessWait
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool waitForExit(pid_t pid, int pidfd) override;

public Q_SLOTS:
    // Ends the command now running; does nothing when none runs.
    void cancel();

Q_SIGNALS:
    void waitStarted();
    void waitFinished();

private:
    bool m_waiting = false;
    bool m_cancelled = false;
    QEventLoop *m_loop = nullptr;
};

} // namespace platform
