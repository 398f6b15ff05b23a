#include "runner/capturedrain.h"

#include "platform/background.h"
#include "platform/tempfile.h"
#include "platform/writewatch.h"

#include <QElapsedTimer>

#include <memory>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace runner {

namespace {

// A write the watch did not report is noticed after this at the latest.
constexpr int kIdleMilliseconds = 100;
// Reads that caught up with the command are this far apart at least, so a
// command that writes in small pieces is read in large ones.
constexpr qint64 kReadSpacingNanoseconds = 2'000'000;
// While the window has this much still to take, the output waits in the
// file (in the system's cache, not in the program), up to the unread mark;
// past it, the file is read ahead into memory, within the budget, rather than
// left on disk, and what was read ahead is decoded once the window has room.
constexpr qsizetype kQueuedMark = qsizetype(8) << 20;
constexpr qint64 kUnreadMark = qint64(32) << 20;
constexpr int kPausedMilliseconds = 5;
// Buffers kept for the next reads, so they take no fresh pages.
constexpr size_t kSpareBuffers = 4;

void wake(int fd)
{
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void clearWake(int fd)
{
    eventfd_t value;
    [[maybe_unused]] const ssize_t n = ::read(fd, &value, sizeof value);
}

} // namespace

CaptureDrain::CaptureDrain(CaptureReader &reader) : m_reader(reader) {}

CaptureDrain::~CaptureDrain()
{
    stop();
    if (m_windowWake >= 0)
        ::close(m_windowWake);
    if (m_threadWake >= 0)
        ::close(m_threadWake);
}

int CaptureDrain::start()
{
    m_windowWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_threadWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_windowWake < 0 || m_threadWake < 0)
        return -1;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        return -1;
    }
    m_atExit.emplace([this] { stop(); });
    return m_windowWake;
}

void CaptureDrain::request(Request next)
{
    int current = m_request.load();
    // A stop is never undone by a later request.
    while (current != Stop && current < next && !m_request.compare_exchange_weak(current, next)) {
    }
    if (m_threadWake >= 0)
        wake(m_threadWake);
}

void CaptureDrain::finishReading()
{
    if (!m_thread.joinable()) {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        return;
    }
    request(Finish);
}

void CaptureDrain::askToStop()
{
    if (m_thread.joinable())
        request(Stop);
}

void CaptureDrain::stop()
{
    if (!m_thread.joinable())
        return;
    request(Stop);
    {
        std::unique_lock lock(m_mutex);
        m_left.wait(lock, [this] { return m_finished; });
    }
    // The thread has left the reader, the queue and this object. What it
    // still does, closing its file watch, waits for the kernel for up to tens
    // of milliseconds: the thread is joined elsewhere.
    auto thread = std::make_shared<std::thread>(std::move(m_thread));
    platform::FreeInBackground([thread] { thread->join(); });
    m_atExit.reset();
}

void CaptureDrain::run()
{
    platform::TemporaryOutputFile &file = m_reader.file();
    platform::WriteWatch watch(file.readDescriptor());
    QElapsedTimer sinceRead;
    qint64 limit = -1;
    for (;;) {
        const int now = m_request.load();
        if (now == Stop)
            break;
        if (now == Finish && limit < 0) {
            // Everything the command wrote is in the file now; a job it left
            // running in the background does not keep the drain going.
            m_reader.lookAtFileSystem();
            limit = file.size();
        }
        // Once the command has ended, output past the budget is not read at all.
        if (limit >= 0 && m_reader.overBudget())
            break;
        const Step step = nextStep(limit);
        if (step == Step::Wait) {
            pollfd wakeUp{m_threadWake, POLLIN, 0};
            ::poll(&wakeUp, 1, kPausedMilliseconds);
            clearWake(m_threadWake);
            continue;
        }
        const bool ahead = step == Step::ReadAhead;
        const CaptureReader::Result result = ahead ? m_reader.readAhead(limit) : m_reader.readOnce(limit);
        sinceRead.start();
        if ((!ahead && !push()) || result == CaptureReader::Result::Failed)
            break;
        if (result == CaptureReader::Result::Read) {
            if (m_request.load() != Stop)
                m_reader.freeRead();
            continue;
        }
        if (!ahead && limit >= 0) {
            m_reader.finish();
            push();
            break;
        }
        // Caught up with the command.
        watch.wait(m_threadWake, kIdleMilliseconds);
        const qint64 early = kReadSpacingNanoseconds - sinceRead.nsecsElapsed();
        if (early > 0) {
            pollfd wakeUp{m_threadWake, POLLIN, 0};
            ::poll(&wakeUp, 1, int(early / 1'000'000) + 1);
        }
        clearWake(m_threadWake);
    }
    // Under the lock: once stop() sees the drain finished, it may close the
    // descriptors.
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    signalWindow();
    m_left.notify_all();
}

CaptureDrain::Step CaptureDrain::nextStep(qint64 limit)
{
    // Past the budget nothing is queued: the reading only frees the file.
    if (m_reader.overBudget())
        return Step::Decode;
    if (m_reader.unreadInFile(limit) > kUnreadMark)
        return Step::ReadAhead;
    const std::lock_guard lock(m_mutex);
    return m_queuedBytes >= kQueuedMark ? Step::Wait : Step::Decode;
}

// Queues what the reader kept; false when no room could be had for it.
bool CaptureDrain::push()
{
    if (m_reader.kept().isEmpty())
        return true;
    CapturePiece piece{{}, m_reader.keptEnd()};
    PageBytes spare;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            spare = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // Bytes that needed no change are queued in the buffer they were read
    // into; the next read goes into the spare one.
    if (m_reader.keptIsRead()) {
        piece.utf8 = m_reader.exchangeReadBuffer(std::move(spare));
    } else {
        piece.utf8 = std::move(spare);
        if (!piece.utf8.assign(m_reader.kept())) {
            m_lost = true;
            return false;
        }
    }
    bool wasEmpty;
    {
        const std::lock_guard lock(m_mutex);
        wasEmpty = m_queue.empty();
        m_queuedBytes += piece.utf8.size();
        m_queue.push_back(std::move(piece));
    }
    if (wasEmpty)
        signalWindow();
    return true;
}

void CaptureDrain::signalWindow()
{
    wake(m_windowWake);
}

bool CaptureDrain::take(std::vector<CapturePiece> &pieces, qsizetype maxBytes)
{
    // Cleared before the queue is looked at, so a piece queued meanwhile
    // wakes the window again.
    if (m_windowWake >= 0)
        clearWake(m_windowWake);
    bool more;
    bool wasFull;
    {
        const std::lock_guard lock(m_mutex);
        wasFull = m_queuedBytes >= kQueuedMark;
        qsizetype taken = 0;
        while (!m_queue.empty() && (taken == 0 || taken + m_queue.front().utf8.size() <= maxBytes)) {
            taken += m_queue.front().utf8.size();
            pieces.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        m_queuedBytes -= taken;
        more = !m_queue.empty();
    }
    // A drain that waits for room goes on at once.
    if (wasFull && m_threadWake >= 0)
        wake(m_threadWake);
    return more;
}

void CaptureDrain::giveBack(std::vector<CapturePiece> &pieces)
{
    const std::lock_guard lock(m_mutex);
    for (CapturePiece &piece : pieces) {
        if (m_spare.size() < kSpareBuffers)
            m_spare.push_back(std::move(piece.utf8));
    }
    pieces.clear();
}

bool CaptureDrain::finished() const
{
    const std::lock_guard lock(m_mutex);
    return m_finished && m_queue.empty();
}

} // namespace runner
