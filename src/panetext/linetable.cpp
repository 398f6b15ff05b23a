#include "panetext/linetable.h"

#include "panetext/columns.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// Eight bytes at a time: each helper sets the high bit of every byte that
// matches, exactly, so bit positions name byte positions.
constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHigh = 0x8080808080808080ULL;
constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;

constexpr quint64 zeroBytes(quint64 x)
{
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

constexpr quint64 bytesEqual(quint64 x, unsigned char c)
{
    return zeroBytes(x ^ (kOnes * c));
}

// Number of bytes whose high bit is set in a mask from the helpers above; a
// multiply, as std::popcount is a library call without a POPCNT target.
constexpr int countMarked(quint64 mask)
{
    return int(((mask >> 7) * kOnes) >> 56);
}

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
    const quint64 crBeforeLf = bytesEqual(w, '\r') & (word.newlines >> 8);
    const quint64 controls = zeroBytes(w & (kOnes * 0xE0)) | bytesEqual(w, 0x7F) | (w & kHigh);
    word.special = controls & ~word.newlines & ~crBeforeLf & validBits;
    return word;
}

// Full words load with a fixed-size copy, which compiles to one move; only
// the last, partial word takes the general copy.
quint64 loadWord(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return qFromLittleEndian(w);
}

quint64 loadTail(const char *p, qsizetype available)
{
    quint64 w = 0;
    std::memcpy(&w, p, size_t(available));
    return qFromLittleEndian(w);
}

// Calls visit(word, validBits) for each eight bytes of data.
template <typename Visit>
void forEachWord(const char *data, qsizetype size, Visit visit)
{
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8)
        visit(at, loadWord(data + at), ~quint64(0));
    if (at < size)
        visit(at, loadTail(data + at, size - at), (quint64(1) << (8 * (size - at))) - 1);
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

// Stores the start of every line after the first into starts and returns the
// widest line in columns.
template <typename Offset>
qsizetype storeLineStarts(const char *data, qsizetype size, Offset *starts)
{
    qsizetype widest = 0;
    qsizetype lineBegin = 0;
    bool special = false;
    // end is the line's LF, or the end of the text for the last line.
    const auto finishLine = [&](qsizetype end) {
        if (end < size && end > lineBegin && data[end - 1] == '\r')
            --end;
        const qsizetype length = end - lineBegin;
        if (!special)
            widest = std::max(widest, length);
        // A tab is at most eight columns, every other byte at most one.
        else if (length * columns::kTabWidth > widest)
            widest = std::max(widest, columns::advance(data + lineBegin, data + end, 0));
    };
    forEachWord(data, size, [&](qsizetype at, quint64 w, quint64 validBits) {
        Word word = classify(w, validBits);
        while (word.newlines) {
            const int bit = std::countr_zero(word.newlines);
            const quint64 before = (quint64(1) << bit) - 1;
            special = special || (word.special & before);
            word.special &= ~before;
            const qsizetype newline = at + bit / 8;
            finishLine(newline);
            lineBegin = newline + 1;
            *starts++ = Offset(lineBegin);
            special = false;
            word.newlines &= word.newlines - 1;
        }
        special = special || word.special;
    });
    finishLine(size);
    return widest;
}

} // namespace

LineTable::Scan LineTable::build(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    const Counts counts = countNewlines(data, size);

    clear();
    m_count = counts.newlines + 1;
    Scan scan;
    scan.lineCount = m_count;
    scan.allAscii = counts.allAscii;
    if (size <= qsizetype(std::numeric_limits<quint32>::max())) {
        m_narrow = std::make_unique_for_overwrite<quint32[]>(size_t(m_count));
        m_narrow[0] = 0;
        scan.widestColumns = storeLineStarts(data, size, m_narrow.get() + 1);
    } else {
        m_wide = std::make_unique_for_overwrite<qint64[]>(size_t(m_count));
        m_wide[0] = 0;
        scan.widestColumns = storeLineStarts(data, size, m_wide.get() + 1);
    }
    return scan;
}

void LineTable::clear()
{
    m_count = 0;
    m_narrow.reset();
    m_wide.reset();
}

qsizetype LineTable::lineAt(qsizetype offset) const
{
    const auto search = [&](const auto *starts) {
        return qsizetype(std::upper_bound(starts, starts + m_count, offset) - starts) - 1;
    };
    const qsizetype line = m_narrow ? search(m_narrow.get()) : search(m_wide.get());
    return std::clamp<qsizetype>(line, 0, m_count - 1);
}

