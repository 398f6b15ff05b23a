#pragma once

#include "panetext/growingarray.h"
#include "panetext/styletable.h"

#include <QtGlobal>

namespace panetext {

// The style of each byte of a text, as runs: a run starts at a byte offset
// and lasts until the next one starts; bytes before the first run are plain.
// A run costs eight bytes (its start and its style's index in one word), and
// plain text has none. Only the last line of a text changes, so a change
// walks only the runs at the end.
class StyleRuns
{
public:
    struct Run
    {
        qsizetype start;
        quint32 style;
    };

    qsizetype count() const { return m_runs.size(); }
    Run run(qsizetype index) const { return unpack(m_runs[index]); }
    // The run that covers offset, -1 when plain text before the first run does.
    qsizetype runAt(qsizetype offset) const;
    quint32 styleAt(qsizetype offset) const;

    // Bytes were appended at offset at, the end of the text, in style.
    void appended(qsizetype at, quint32 style)
    {
        // No run starts at the end, so a new one follows the last.
        if (style != lastStyle())
            m_runs.append(pack(at, style));
    }
    // Bytes [from, to) became length bytes in style; the bytes after them
    // moved with them. size is the text's size afterwards.
    void replace(qsizetype from, qsizetype to, qsizetype length, quint32 style, qsizetype size);
    // The text now ends at size.
    void truncate(qsizetype size);
    void clear() { m_runs.clear(); }

private:
    static constexpr int kStyleBits = 24;
    static quint64 pack(qsizetype start, quint32 style) { return quint64(start) << kStyleBits | style; }
    static Run unpack(quint64 word)
    {
        return {qsizetype(word >> kStyleBits), quint32(word & ((quint64(1) << kStyleBits) - 1))};
    }
    quint32 lastStyle() const { return m_runs.isEmpty() ? StyleTable::kPlain : run(count() - 1).style; }
    // Adds a run at the end, unless the style goes on; a run that would
    // start where the last one starts takes its place.
    void push(qsizetype start, quint32 style);
    // The index of the first run that starts at or after offset.
    qsizetype firstFrom(qsizetype offset) const;

    GrowingArray<quint64> m_runs;
};

} // namespace panetext
