#pragma once

#include "runner/capturedrain.h"

namespace screen { class CommandOutput; }

namespace runner {

// The output shown as it is written: once the command runs past its short
// first part, the drain reads the file on its thread and each step hands
// what it has kept to the target, a few milliseconds' worth at a time so the
// window stays responsive.
class LiveCapture final
{
public:
    LiveCapture(CaptureReader &reader, screen::CommandOutput &target);

    // Begins the target's output and starts the drain. Returns a descriptor
    // that becomes readable when step() has work, or -1.
    int start();
    // The process has ended: the drain reads what is left, then finishes.
    void processEnded();
    // Does a short slice of the work. Returns the milliseconds until it wants
    // the next slice without being woken (0: at once), or -1.
    int step();
    // True once nothing is left after processEnded().
    bool done() const;
    // The command is being ended early: the drain stops reading at once;
    // stopEarly() then takes what it left.
    void askToStop() { m_drain.askToStop(); }

    bool started() const { return m_started; }
    // The command was ended early: the drain stops, and the target takes in
    // order what is still queued and unread, up to a small amount, so the
    // window is free again at once.
    void stopEarly();
    // After the command's end, where no thread could drain: reads the rest here.
    void readRestIfUndrained();

    // The file offset up to which the target has the output.
    qint64 shownEnd() const { return m_shownEnd; }
    bool lostOutput() const { return m_drain.lostOutput(); }
    // Once the drain is done or stopped: its buffers, to be freed elsewhere.
    void takeBuffers(std::deque<PageBytes> &into) { m_drain.takeBuffers(into); }

private:
    void hand(QByteArrayView utf8, qint64 sourceEnd);
    void readRest(qsizetype room);

    CaptureReader &m_reader;
    screen::CommandOutput &m_target;
    CaptureDrain m_drain;
    bool m_started = false;
    bool m_draining = false;
    qint64 m_shownEnd = 0;
};

} // namespace runner
