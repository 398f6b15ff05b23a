#pragma once

#include <QObject>

class QSocketNotifier;

namespace app {

// A session's end on Linux is a signal: SIGTERM (a logout, kill), SIGHUP (a
// closed terminal or session) and SIGINT (Ctrl+C). While an object of this
// class lives, each of them is caught and handed to the event loop, which
// emits sessionEnds; nothing else runs inside the signal handler, which only
// writes the signal's number into a pipe. At most one object lives at a time.
class SessionEndSignals : public QObject
{
    Q_OBJECT
public:
    explicit SessionEndSignals(QObject *parent = nullptr);
    ~SessionEndSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void sessionEnds(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace app
