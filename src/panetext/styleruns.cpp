/*
 * Keeps style runs in a compact stream that is read forwards and changed at its end. Reader
 * decodes records one after another from the nearest mark, and the lookups are built on it. Edits
 * cut the stream back with keep and add runs again with push, so m_end must at all times describe
 * the state after the last run kept.
 */
#include "panetext/styleruns.h"

#include <algorithm>
#include <vector>

namespace panetext {

namespace {

// Seven bits a byte, lowest first, with the high bit set on all but the last: 0xAC 0x02 gives 44 +
// (2 << 7) = 300. at is left on the byte after the number.
quint64 takeNumber(const quint8 *stream, qsizetype &at)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 byte = stream[at++];
        value |= quint64(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

} // namespace

// Run 70 is reached from the mark of block 2, before run 64, by decoding seven records. An index
// past the last run gives a reader that is at its end and has decoded nothing.
StyleRuns::Reader::Reader(const StyleRuns &runs, qsizetype index) : m_runs(&runs), m_index(index)
{
    if (index >= runs.count())
        return;
    const qsizetype block = index / kBlock;
    m_state = runs.m_marks[block];
    m_index = block * kBlock;
    decode();
    while (m_index < index) {
        ++m_index;
        decode();
    }
}

void StyleRuns::Reader::next()
{
    ++m_index;
    if (!atEnd())
        decode();
}

void StyleRuns::Reader::decode()
{
    const quint64 record = takeNumber(m_runs->m_stream.data(), m_state.at);
    m_run.start = m_state.start + qsizetype(record >> 1);
    // The record's low bit stands for the style of two runs back, in which case no style number
    // follows in the stream.
    m_run.style = record & 1 ? m_state.styleBefore : quint32(takeNumber(m_runs->m_stream.data(), m_state.at));
    m_state.start = m_run.start;
    m_state.styleBefore = m_state.style;
    m_state.style = m_run.style;
}

qsizetype StyleRuns::runAt(qsizetype offset) const
{
    if (m_count == 0)
        return -1;
    // The block after the last one whose run before starts ahead of offset
    // holds the answer, or its run before does.
    const State *marks = m_marks.data();
    const qsizetype block =
        std::partition_point(marks + 1, marks + m_marks.size(), [&](const State &s) { return s.start < offset; })
        - (marks + 1);
    // The run before the block is the answer if the block's first run already starts after offset;
    // for block 0 that is -1, the plain text before the first run.
    qsizetype found = block * kBlock - 1;
    for (Reader r(*this, block * kBlock); !r.atEnd() && r.index() < (block + 1) * kBlock; r.next()) {
        if (r.run().start > offset)
            break;
        found = r.index();
    }
    return found;
}

quint32 StyleRuns::styleAt(qsizetype offset) const
{
    const qsizetype index = runAt(offset);
    return index < 0 ? StyleTable::kPlain : run(index).style;
}

qsizetype StyleRuns::firstFrom(qsizetype offset) const
{
    // Runs near the end are the ones looked up while the last line changes.
    if (m_count == 0 || m_end.start < offset)
        return m_count;
    // The first run at or after offset comes right after the one that covers offset - 1.
    return offset <= 0 ? 0 : runAt(offset - 1) + 1;
}

void StyleRuns::keep(qsizetype count)
{
    if (count >= m_count)
        return;
    const qsizetype block = count / kBlock;
    State state = m_marks[block];
    // The state is rebuilt from the records before they are cut. On a block boundary the mark
    // itself is that state, and it is dropped because add writes it again with the next run.
    if (count % kBlock != 0) {
        Reader r(*this, count - 1);
        state = r.m_state;
    }
    m_stream.truncate(state.at);
    m_marks.truncate(count % kBlock == 0 ? block : block + 1);
    m_end = state;
    m_count = count;
}

void StyleRuns::push(qsizetype start, quint32 style)
{
    // With the run at the same start gone, m_end is the run before it, so the comparison below
    // also merges equal neighbours.
    if (m_count > 0 && m_end.start == start)
        keep(m_count - 1);
    if (m_end.style != style)
        add(start, style);
}

void StyleRuns::replace(qsizetype from, qsizetype to, qsizetype length, quint32 style, qsizetype size)
{
    if (m_count == 0 && style == StyleTable::kPlain)
        return;
    // The old style at to and the runs behind it are read first, since keep discards them. If [4,
    // 6) becomes 5 bytes, shift is 3 and a run at 10 moves to 13. A run that starts at to itself
    // is covered by after.
    const quint32 after = styleAt(to);
    const qsizetype shift = length - (to - from);
    std::vector<Run> moved;
    for (Reader r = readFrom(firstFrom(to + 1)); !r.atEnd(); r.next())
        moved.push_back({r.run().start + shift, r.run().style});
    keep(firstFrom(from));
    if (length > 0)
        push(from, style);
    const qsizetype end = from + length;
    if (moved.empty() || moved.front().start != end)
        push(end, after);
    for (const Run &r : moved)
        push(r.start, r.style);
    // Drops a run pushed at the very end of the text; appended relies on none starting there.
    truncate(size);
}

void StyleRuns::truncate(qsizetype size)
{
    keep(firstFrom(size));
}

void StyleRuns::clear()
{
    m_stream.clear();
    m_marks.clear();
    m_count = 0;
    m_end = State();
}

} // namespace panetext
