#pragma once

#include "platform/atexit.h"
#include "runner/capturereader.h"
#include "runner/pagebytes.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace runner {

// Output the drain kept: valid UTF-8 of whole characters, and the file
// offset up to which the file's bytes are in it.
struct CapturePiece
{
    PageBytes utf8;
    qint64 sourceEnd = 0;
};

// Drains the capture file on a thread of its own while the command runs, as
// fast as the command writes it, and frees the disk blocks of what it has
// read, whatever the window is busy with. What it keeps waits in a queue
// until the window takes it; while the window is behind, the output waits in
// the file up to a bound, and past it is read ahead into the budget, so the
// file never grows large.
class CaptureDrain
{
public:
    explicit CaptureDrain(CaptureReader &reader);
    ~CaptureDrain();
    CaptureDrain(const CaptureDrain &) = delete;
    CaptureDrain &operator=(const CaptureDrain &) = delete;

    // Starts the thread. Returns a descriptor that becomes readable when
    // pieces are queued or the drain has finished; -1 when no thread could
    // be started, and then nothing is drained.
    int start();
    // The command has ended: the drain reads what it wrote, then finishes.
    void finishReading();
    // Ends the thread's work now: it has left the reader when this returns.
    void stop();
    // Asks the thread to end, without waiting for it: it stops within the
    // read it is in, before any more of the file is read or freed.
    void askToStop();

    // Moves queued pieces of about maxBytes in all (at least one) to pieces;
    // true when more are queued.
    bool take(std::vector<CapturePiece> &pieces, qsizetype maxBytes);
    // Pieces the window is done with: their pages are filled again.
    void giveBack(std::vector<CapturePiece> &pieces);
    // True once the thread has read all it will and the queue is empty.
    bool finished() const;
    // True when kept output had to be dropped for want of memory.
    bool lostOutput() const { return m_lost; }

private:
    enum Request { Drain, Finish, Stop };

    void run();
    // What the thread does next: decode (from what was read ahead, else from
    // the file), read the file ahead, or wait for the window to take.
    enum class Step { Decode, ReadAhead, Wait };
    Step nextStep(qint64 limit);
    bool push();
    void signalWindow();
    void request(Request request);

    CaptureReader &m_reader;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_left; // the thread has finished
    std::deque<CapturePiece> m_queue;
    std::vector<PageBytes> m_spare;
    qsizetype m_queuedBytes = 0;
    bool m_finished = false;
    std::atomic<int> m_request{Drain};
    std::atomic<bool> m_lost{false};
    int m_windowWake = -1; // written by the thread, read by the window
    int m_threadWake = -1; // written by the window, read by the thread
    // The thread stops before the process ends through exit().
    std::optional<platform::AtExit> m_atExit;
};

} // namespace runner
