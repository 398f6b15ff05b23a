#include "panetext/linetable.h"

#include "panetext/columns.h"
#include "codec/bytewords.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace panetext {

namespace {

using namespace codec::bytewords;

struct Word
{
    quint64 newlines = 0;
    // Bytes that need the exact column count: controls (except a line
    // break's CR LF), DEL and everything outside ASCII.
    quint64 special = 0;
};

Word classify(quint64 w, quint64 validBits)
{
    Word word;
    word.newlines = bytesEqual(w, '\n') & validBits;
    // Shifting the LF marks down a byte puts them on the bytes before. A CR that ends the word,
    // with its LF in the next, stays special, which costs only an exact count.
    const quint64 crBeforeLf = bytesEqual(w, '\r') & (word.newlines >> 8);
    const quint64 controls = zeroBytes(w & (kOnes * 0xE0)) | bytesEqual(w, 0x7F) | (w & kHigh);
    word.special = controls & ~word.newlines & ~crBeforeLf & validBits;
    return word;
}

struct Counts
{
    qsizetype newlines = 0;
    bool allAscii = true;
};

Counts countNewlines(const char *data, qsizetype size)
{
    Counts counts;
    quint64 high = 0;
    forEachWord(data, size, [&](qsizetype, quint64 w, quint64 validBits) {
        high |= w;
        counts.newlines += countMarked(bytesEqual(w, '\n') & validBits);
    });
    counts.allAscii = (high & kHigh) == 0;
    return counts;
}

// Columns of [begin, end) from startColumn: the byte count when nothing in
// it needs the exact count.
qsizetype columnsOf(const char *begin, const char *end, qsizetype startColumn, bool special)
{
    return special ? columns::advance(begin, end, startColumn) : end - begin;
}

} // namespace

void LineTable::clear()
{
    m_starts.clear();
    m_wideStarts.clear();
    m_starts.append(0);
    m_wide = false;
    m_openStart = 0;
    m_openColumns = 0;
    m_widestClosed = 0;
    m_allAscii = true;
}

void LineTable::swap(LineTable &other) noexcept
{
    m_starts.swap(other.m_starts);
    m_wideStarts.swap(other.m_wideStarts);
    std::swap(m_wide, other.m_wide);
    std::swap(m_openStart, other.m_openStart);
    std::swap(m_openColumns, other.m_openColumns);
    std::swap(m_widestClosed, other.m_widestClosed);
    std::swap(m_allAscii, other.m_allAscii);
    std::swap(m_widestBefore, other.m_widestBefore);
}

void LineTable::widen()
{
    m_wideStarts.reserveExactly(m_starts.size());
    std::copy(m_starts.data(), m_starts.data() + m_starts.size(), m_wideStarts.data());
    m_wideStarts.grewBy(m_starts.size());
    m_starts.clear();
    m_wide = true;
}

// Bytes before from must be scanned already, and m_openColumns must cover the open line exactly up
// to it, as an earlier extend() or rewind() leaves it.
void LineTable::extend(const QByteArray &text, qsizetype from)
{
    const char *data = text.constData();
    const qsizetype size = text.size();
    if (from >= size)
        return;
    // scan() writes the starts without checking for room, so their number has to be known first.
    const Counts counts = countNewlines(data + from, size - from);
    m_allAscii = m_allAscii && counts.allAscii;
    // A start can equal size, after an LF that ends the text, so size itself must fit.
    if (!m_wide && size > qsizetype(std::numeric_limits<quint32>::max()))
        widen();
    const auto run = [&](auto &starts) {
        // A whole text is measured exactly; appended pieces grow the table ahead.
        if (from == 0)
            starts.reserveExactly(counts.newlines);
        else
            starts.reserveMore(counts.newlines);
        scan(data, from, size, starts);
    };
    if (m_wide)
        run(m_wideStarts);
    else
        run(m_starts);
}

void LineTable::rewind(const QByteArray &text, qsizetype from)
{
    const char *data = text.constData();
    const qsizetype line = lineAt(from);
    if (line + 1 < lineCount()) {
        // Lines after it go; the widest is as it was before the line closed.
        if (lineCount() - 1 - line < kRecentLines)
            m_widestClosed = m_widestBefore[size_t(line % kRecentLines)];
        if (m_wide)
            m_wideStarts.truncate(line + 1);
        else
            m_starts.truncate(line + 1);
        m_openStart = lineStart(line);
    }
    m_openColumns = columns::advance(data + m_openStart, data + std::max(m_openStart, from), 0);
}

template <typename Offset>
void LineTable::scan(const char *data, qsizetype from, qsizetype size, GrowingArray<Offset> &starts)
{
    Offset *const first = starts.data() + starts.size();
    Offset *out = first;
    qsizetype widest = m_widestClosed;
    qsizetype lineBegin = m_openStart;
    // The first line began in an earlier piece, whose columns are known.
    bool continuing = lineBegin < from;
    // A byte of the current line, in the new bytes, needs the exact count.
    bool special = false;

    // end is the line's LF.
    const auto closeLine = [&](qsizetype end) {
        m_widestBefore[size_t((out - starts.data() - 1) % kRecentLines)] = widest;
        qsizetype contentEnd = end;
        if (end > lineBegin && data[end - 1] == '\r')
            --contentEnd;
        if (continuing) {
            continuing = false;
            // A CR that ended the earlier piece was counted there as one column.
            const qsizetype columns = contentEnd < from
                                          ? m_openColumns - 1
                                          : m_openColumns + columnsOf(data + from, data + contentEnd, m_openColumns,
                                                                      special);
            widest = std::max(widest, columns);
            return;
        }
        const qsizetype length = contentEnd - lineBegin;
        if (!special)
            widest = std::max(widest, length);
        // A tab is at most eight columns, every other byte at most one.
        else if (length * columns::kTabWidth > widest)
            widest = std::max(widest, columns::advance(data + lineBegin, data + contentEnd, 0));
    };
    forEachWord(data + from, size - from, [&](qsizetype at, quint64 w, quint64 validBits) {
        Word word = classify(w, validBits);
        while (word.newlines) {
            const int bit = std::countr_zero(word.newlines);
            const quint64 before = (quint64(1) << bit) - 1;
            special = special || (word.special & before);
            word.special &= ~before;
            const qsizetype newline = from + at + bit / 8;
            closeLine(newline);
            lineBegin = newline + 1;
            *out++ = Offset(lineBegin);
            special = false;
            word.newlines &= word.newlines - 1;
        }
        special = special || word.special;
    });
    starts.grewBy(out - first);

    if (continuing) {
        m_openColumns += columnsOf(data + from, data + size, m_openColumns, special);
    } else {
        m_openStart = lineBegin;
        m_openColumns = columnsOf(data + lineBegin, data + size, 0, special);
    }
    m_widestClosed = widest;
}

qsizetype LineTable::lineAt(qsizetype offset) const
{
    const auto search = [&](const auto &starts) {
        const auto *begin = starts.data();
        return qsizetype(std::upper_bound(begin, begin + starts.size(), offset) - begin) - 1;
    };
    const qsizetype line = m_wide ? search(m_wideStarts) : search(m_starts);
    return std::clamp<qsizetype>(line, 0, lineCount() - 1);
}

} // namespace panetext
