#pragma once

#include "platform/launcher.h"
#include "runner/capturedrain.h"

namespace screen { class CommandOutput; }

namespace runner {

// The output shown as it is written: once the command runs past the wait's
// short first part, the drain reads the file on its thread and each step
// hands what it has kept to the target, a few milliseconds' worth at a time
// so the window stays responsive.
class LiveCapture final : public platform::WaitWork
{
public:
    LiveCapture(CaptureReader &reader, screen::CommandOutput &target);

    int start() override;
    void processEnded() override;
    int step() override;
    bool done() const override;

    bool started() const { return m_started; }
    // The command was ended early: the drain stops, and the target takes in
    // order what is still queued and unread, up to a small amount, so the
    // window is free again at once.
    void stopEarly();
    // After the command's end, where no thread could drain: reads the rest here.
    void readRestIfUndrained();

    // The file offset up to which the target has the output.
    qint64 shownEnd() const { return m_shownEnd; }
    // True when the target's text is empty or ends in a line break.
    bool endsLine() const { return m_endsLine; }
    bool lostOutput() const { return m_drain.lostOutput(); }

private:
    void hand(QByteArrayView utf8, qint64 sourceEnd);
    void readRest(qsizetype room);

    CaptureReader &m_reader;
    screen::CommandOutput &m_target;
    CaptureDrain m_drain;
    bool m_started = false;
    bool m_draining = false;
    qint64 m_shownEnd = 0;
    bool m_endsLine = true;
};

} // namespace runner
