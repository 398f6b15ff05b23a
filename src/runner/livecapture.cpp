/*
 * Carries a command's output from the drain's queue to the target in short steps. After start(),
 * step() moves what is queued until done() is true. The reader is read directly only when the
 * drain's thread has been stopped or never started, since the two would otherwise share it.
 */
#include "runner/livecapture.h"

#include "platform/tempfile.h"
#include "screen/commandoutput.h"

#include <QElapsedTimer>

#include <limits>

namespace runner {

namespace {

// One step hands on pieces for about this long, then lets the window paint
// and take its keys.
constexpr qint64 kStepNanoseconds = 8'000'000;
constexpr qsizetype kTakeBytes = qsizetype(1) << 20;
// What the target still takes after the command was ended early.
constexpr qsizetype kAfterStopBytes = qsizetype(4) << 20;

} // namespace

LiveCapture::LiveCapture(CaptureReader &reader, screen::CommandOutput &target)
    : m_reader(reader), m_target(target), m_drain(reader)
{
}

int LiveCapture::start()
{
    m_started = true;
    m_target.beginOutput();
    const int wake = m_drain.start();
    m_draining = wake >= 0;
    return wake;
}

void LiveCapture::processEnded()
{
    m_drain.finishReading();
}

void LiveCapture::hand(QByteArrayView utf8, qint64 sourceEnd)
{
    // An empty piece leaves m_shownEnd at the end of the last output really handed on.
    if (utf8.isEmpty())
        return;
    m_target.appendOutput(utf8);
    m_shownEnd = sourceEnd;
}

int LiveCapture::step()
{
    QElapsedTimer clock;
    clock.start();
    std::vector<CapturePiece> pieces;
    bool more = true;
    // The clock is looked at only between takes, so a step can run over by the time one take
    // needs.
    while (more && clock.nsecsElapsed() < kStepNanoseconds) {
        pieces.clear();
        more = m_drain.take(pieces, kTakeBytes);
        for (const CapturePiece &piece : pieces)
            hand(piece.utf8.view(), piece.sourceEnd);
        if (pieces.empty())
            more = false;
        // Given back only after the loop above, because the views handed on point into these
        // pages.
        m_drain.giveBack(pieces);
    }
    // 0 means pieces are still queued and another step is due at once; -1 means there is nothing
    // to take now.
    return more ? 0 : -1;
}

bool LiveCapture::done() const
{
    return m_drain.finished();
}

void LiveCapture::stopEarly()
{
    // Must come first: once the thread has left the reader, readRest() may use it.
    m_drain.stop();
    qsizetype room = kAfterStopBytes;
    std::vector<CapturePiece> pieces;
    bool more = true;
    while (more && room > 0) {
        pieces.clear();
        more = m_drain.take(pieces, kTakeBytes);
        for (const CapturePiece &piece : pieces) {
            // Room is checked before a piece, not against its size, so the last one handed on may
            // exceed the bound.
            if (room <= 0)
                return;
            room -= piece.utf8.size();
            hand(piece.utf8.view(), piece.sourceEnd);
        }
        if (pieces.empty())
            break;
    }
    // The file follows the queue in order, so it is read only once the queue is empty; otherwise a
    // gap would appear.
    if (!more)
        readRest(room);
}

void LiveCapture::readRestIfUndrained()
{
    if (!m_draining)
        readRest(std::numeric_limits<qsizetype>::max());
}

// Hands on, in order, what the file still holds, up to room bytes.
void LiveCapture::readRest(qsizetype room)
{
    // The size is taken once, so a file that still grows cannot prolong the loop.
    const qint64 end = m_reader.file().size();
    while (room > 0 && !m_reader.overBudget()) {
        const CaptureReader::Result result = m_reader.readOnce(end);
        // finish() may leave a replacement for a cut character in kept(), which the lines below
        // hand on before the loop ends.
        if (result == CaptureReader::Result::AtEnd)
            m_reader.finish();
        room -= m_reader.kept().size();
        hand(m_reader.kept(), m_reader.keptEnd());
        if (result != CaptureReader::Result::Read)
            break;
    }
}

} // namespace runner
