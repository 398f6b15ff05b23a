#pragma once

#include "panetext/growingarray.h"
#include "panetext/styletable.h"

#include <QtGlobal>

#include <utility>

namespace panetext {

// The style of each byte of a text, as runs: a run starts at a byte offset
// and lasts until the next one starts; bytes before the first run are plain.
// Runs are stored as a stream of variable-length records, each the distance
// from the run before and, unless it repeats the style of the run two
// before, the style's index. Output that colours every line alike (a colour,
// then plain again) costs a byte or two a run; plain text has none. A mark
// every kBlock runs lets any run be found without reading from the start.
// Only the last line of a text changes, so a change reads only the runs at
// the end.
class StyleRuns
{
    struct State
    {
        qsizetype at = 0; // in the stream, of the next run's record
        qsizetype start = 0; // of the run before
        quint32 style = StyleTable::kPlain; // of the run before
        quint32 styleBefore = StyleTable::kPlain; // of the run two before
    };

public:
    struct Run
    {
        qsizetype start;
        quint32 style;
    };

    // Reads the runs in order from a given one.
    class Reader
    {
    public:
        bool atEnd() const { return m_index >= m_runs->count(); }
        qsizetype index() const { return m_index; }
        const Run &run() const { return m_run; }
        void next();

    private:
        friend class StyleRuns;
        Reader(const StyleRuns &runs, qsizetype index);
        void decode();

        const StyleRuns *m_runs;
        qsizetype m_index;
        State m_state;
        Run m_run{};
    };

    qsizetype count() const { return m_count; }
    // The memory the runs take.
    qsizetype storedBytes() const { return m_stream.size() + m_marks.size() * qsizetype(sizeof(State)); }
    Run run(qsizetype index) const { return Reader(*this, index).run(); }
    Reader readFrom(qsizetype index) const { return Reader(*this, index); }
    // The run that covers offset, -1 when plain text before the first run does.
    qsizetype runAt(qsizetype offset) const;
    quint32 styleAt(qsizetype offset) const;

    // Bytes were appended at offset at, the end of the text, in style.
    void appended(qsizetype at, quint32 style)
    {
        // No run starts at the end, so a new one follows the last.
        if (style != m_end.style)
            add(at, style);
    }
    // Bytes [from, to) became length bytes in style; the bytes after them
    // moved with them. size is the text's size afterwards.
    void replace(qsizetype from, qsizetype to, qsizetype length, quint32 style, qsizetype size);
    // The text now ends at size.
    void truncate(qsizetype size);
    void clear();
    void swap(StyleRuns &other) noexcept
    {
        m_stream.swap(other.m_stream);
        m_marks.swap(other.m_marks);
        std::swap(m_count, other.m_count);
        std::swap(m_end, other.m_end);
    }

private:
    static constexpr qsizetype kBlock = 32;

    // Room for the longest record: two numbers of seven bits a byte.
    static constexpr qsizetype kMaxRecord = 2 * 10;

    static quint8 *putNumber(quint8 *out, quint64 value)
    {
        while (value >= 0x80) {
            *out++ = quint8(value | 0x80);
            value >>= 7;
        }
        *out++ = quint8(value);
        return out;
    }
    void add(qsizetype start, quint32 style)
    {
        if (m_count % kBlock == 0)
            m_marks.append(m_end);
        m_stream.reserveMore(kMaxRecord);
        quint8 *const begin = m_stream.data() + m_stream.size();
        const bool repeats = style == m_end.styleBefore;
        quint8 *out = putNumber(begin, quint64(start - m_end.start) << 1 | quint64(repeats));
        if (!repeats)
            out = putNumber(out, style);
        m_stream.grewBy(out - begin);
        m_end.at = m_stream.size();
        m_end.start = start;
        m_end.styleBefore = m_end.style;
        m_end.style = style;
        ++m_count;
    }
    // Adds a run at the end, unless the style goes on; a run that would
    // start where the last one starts takes its place.
    void push(qsizetype start, quint32 style);
    // Keeps the first count runs.
    void keep(qsizetype count);
    // The index of the first run that starts at or after offset.
    qsizetype firstFrom(qsizetype offset) const;

    GrowingArray<quint8> m_stream;
    GrowingArray<State> m_marks; // before runs 0, kBlock, 2 kBlock, ...
    qsizetype m_count = 0;
    State m_end; // after the last run
};

} // namespace panetext
