#include "runner/capturereader.h"

#include "codec/bytewords.h"
#include "platform/tempfile.h"
#include "codec/utf8.h"
#include "runner/outputbudget.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace runner {

namespace {

constexpr qsizetype kReadSize = qsizetype(1) << 20;
constexpr qint64 kReleaseStep = qint64(1) << 20;

qsizetype costOf(const char *data, qsizetype size)
{
    return size + kLineCost * codec::bytewords::countByte(data, size, '\n');
}

// The longest start of text, ending on a character boundary, whose cost fits room.
qsizetype fittingPrefix(const char *text, qsizetype size, qsizetype room)
{
    qsizetype at = 0;
    while (at < size) {
        const void *found = std::memchr(text + at, '\n', size_t(size - at));
        const qsizetype lineEnd = found ? static_cast<const char *>(found) - text + 1 : size;
        const qsizetype cost = costOf(text + at, lineEnd - at);
        if (cost > room) {
            // Part of the line, without its line feed.
            const qsizetype content = lineEnd - at - (found ? 1 : 0);
            return codec::utf8::characterStart(text, size, at + std::min(room, content));
        }
        room -= cost;
        at = lineEnd;
    }
    return at;
}

} // namespace

CaptureReader::CaptureReader(platform::TemporaryOutputFile &file, qsizetype budget) : m_file(file), m_budget(budget)
{
}

void CaptureReader::freeRead()
{
    if (m_file.readOffset() - m_file.releasedOffset() < kReleaseStep)
        return;
    lookAtFileSystem();
    m_file.releaseRead();
}

void CaptureReader::lookAtFileSystem()
{
    if (m_file.fileSystemFull())
        m_sawFull = true;
}

qint64 CaptureReader::unreadInFile(qint64 limit) const
{
    const qint64 size = m_file.size();
    const qint64 end = limit < 0 ? size : std::min(size, limit);
    return std::max<qint64>(0, end - m_file.readOffset());
}

qsizetype CaptureReader::wanted(qint64 limit, qsizetype most) const
{
    return limit < 0 ? most : qsizetype(std::min<qint64>(most, limit - m_file.readOffset()));
}

// Decoding bytes keeps at least their cost, less three that may wait for
// the rest of a character and a byte-order mark of three at the start, so
// bytes read ahead beyond what is left of the budget and eight cannot be kept.
bool CaptureReader::aheadStillFits() const
{
    return !m_overBudget && m_aheadCost < m_budget - m_used + 8;
}

CaptureReader::Result CaptureReader::readOnce(qint64 limit)
{
    m_kept.truncate(0); // keeps its room for the next read
    m_keptView = {};
    m_keptIsRead = false;
    if (!m_ahead.empty()) {
        PageBytes read = std::move(m_ahead.front());
        m_ahead.pop_front();
        m_aheadBytes -= read.size();
        m_aheadCost -= costOf(read.view().data(), read.size());
        std::swap(m_buffer, read);
        if (!m_spare.data())
            m_spare = std::move(read);
        const qint64 start = m_position;
        m_position += m_buffer.size();
        if (!m_overBudget)
            decodeRead(m_buffer.view(), start);
        return Result::Read;
    }
    const qsizetype want = wanted(limit, kReadSize);
    if (want <= 0)
        return Result::AtEnd;
    if (!m_buffer.reserve(want)) {
        m_failed = true;
        return Result::Failed;
    }
    // Past bytes passed over, the output goes on where the file does.
    const qint64 start = m_file.readOffset();
    const qsizetype n = m_file.read(m_buffer.data(), want);
    if (n < 0) {
        m_failed = true;
        return Result::Failed;
    }
    m_position = m_file.readOffset();
    if (n == 0)
        return Result::AtEnd;
    m_buffer.setSize(n);
    if (!m_overBudget)
        decodeRead(QByteArrayView(m_buffer.data(), n), start);
    return Result::Read;
}

CaptureReader::Result CaptureReader::readAhead(qint64 limit)
{
    const qsizetype want = wanted(limit, kReadSize);
    if (want <= 0)
        return Result::AtEnd;
    const bool keeps = aheadStillFits();
    PageBytes &into = keeps ? m_spare : m_passOver;
    if (!into.reserve(want)) {
        m_failed = true;
        return Result::Failed;
    }
    const qsizetype n = m_file.read(into.data(), want);
    if (n < 0) {
        m_failed = true;
        return Result::Failed;
    }
    if (n == 0)
        return Result::AtEnd;
    if (keeps) {
        into.setSize(n);
        m_aheadBytes += n;
        m_aheadCost += costOf(into.view().data(), n);
        m_ahead.push_back(std::move(into));
        into = PageBytes();
    }
    return Result::Read;
}

std::deque<PageBytes> CaptureReader::takeBuffers()
{
    std::deque<PageBytes> buffers = std::move(m_ahead);
    m_ahead.clear();
    m_aheadBytes = 0;
    m_aheadCost = 0;
    for (PageBytes *buffer : {&m_buffer, &m_spare, &m_passOver})
        buffers.push_back(std::exchange(*buffer, PageBytes()));
    m_keptView = {};
    return buffers;
}

CaptureReader::Result CaptureReader::readOnceInto(QByteArray &whole, qint64 limit)
{
    if (!m_ahead.empty()) {
        const Result result = readOnce(limit);
        whole.append(m_keptView);
        m_keptView = {};
        return result;
    }
    // One read takes what the file holds, up to the room the budget leaves.
    const qsizetype want = wanted(limit, std::max<qsizetype>(kReadSize, m_budget - m_used + 4));
    if (want <= 0 || m_overBudget)
        return readOnce(limit);
    m_kept.truncate(0);
    m_keptIsRead = false;
    const qsizetype old = whole.size();
    whole.resize(old + want);
    const qint64 start = m_file.readOffset();
    const qsizetype n = m_file.read(whole.data() + old, want);
    m_position = m_file.readOffset();
    whole.truncate(old + std::max<qsizetype>(0, n));
    if (n <= 0) {
        m_failed = n < 0;
        return n < 0 ? Result::Failed : Result::AtEnd;
    }
    const QByteArrayView raw(whole.constData() + old, n);
    const codec::Utf8Stream before = m_stream;
    if (m_stream.takeUnchanged(raw)) {
        m_keptView = raw;
        m_keptEnd = position();
        keep(before, raw, start);
        whole.truncate(old + m_keptView.size());
    } else {
        // Rare: decoded from a copy, then appended.
        m_buffer.assign(raw);
        whole.truncate(old);
        decodeRead(m_buffer.view(), start);
        whole.append(m_keptView);
    }
    m_keptView = {};
    return Result::Read;
}

// Decodes raw, read from file offset start, into what is kept.
void CaptureReader::decodeRead(QByteArrayView raw, qint64 start)
{
    const codec::Utf8Stream before = m_stream;
    if (m_stream.takeUnchanged(raw)) {
        m_keptView = raw;
        m_keptIsRead = true;
    } else {
        m_stream.decode(raw, m_kept);
        m_keptView = m_kept;
    }
    m_keptEnd = position() - m_stream.heldBack();
    keep(before, raw, start);
}

void CaptureReader::finish()
{
    m_kept.truncate(0);
    m_keptView = {};
    m_keptIsRead = false;
    if (m_overBudget || m_stream.heldBack() == 0)
        return;
    const codec::Utf8Stream before = m_stream;
    m_stream.finish(m_kept);
    m_keptView = m_kept;
    m_keptEnd = position();
    keep(before, {}, position());
}

PageBytes CaptureReader::exchangeReadBuffer(PageBytes next)
{
    PageBytes read = std::move(m_buffer);
    read.setSize(m_keptView.size());
    m_buffer = std::move(next);
    m_keptView = {};
    m_keptIsRead = false;
    return read;
}

// Keeps what decoding gave if it fits the budget, else the part that fits;
// the rest of the output is then passed over.
void CaptureReader::keep(const codec::Utf8Stream &before, QByteArrayView raw, qint64 rawStart)
{
    const qsizetype cost = costOf(m_keptView.data(), m_keptView.size());
    if (m_used + cost <= m_budget) {
        m_used += cost;
        return;
    }
    const qsizetype fits = fittingPrefix(m_keptView.data(), m_keptView.size(), m_budget - m_used);
    m_keptView = m_keptView.first(fits);
    m_used = m_budget;
    m_overBudget = true;
    // finish() replaced each held byte by three; those that do not fit are
    // left out.
    m_keptEnd = raw.isEmpty() ? rawStart - before.heldBack() + fits / 3 : rawStart + before.inputFor(raw, fits);
}

} // namespace runner
