#pragma once

#include "panetext/growingarray.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace panetext {

// The start offset of every line of a UTF-8 text, with the widest line. It
// grows with the text: each extension scans only the bytes appended since the
// last one. Offsets are kept in 32 bits while the text allows it, so 15
// million short lines cost 60 MB rather than 120 MB.
class LineTable
{
public:
    static constexpr qsizetype kRecentLines = 64;

    LineTable() { clear(); }

    // Takes in what was appended to text since the last call: text[from,
    // size), where from is the size the text had then (0 after clear()).
    void extend(const QByteArray &text, qsizetype from);
    // The text changed from offset from on, in one of its last kRecentLines
    // lines (text[0, from) is as it was): what was measured past it is
    // forgotten, and extend(text, from) takes in the rest.
    void rewind(const QByteArray &text, qsizetype from);
    // The table of the empty text: one empty line.
    void clear();
    void swap(LineTable &other) noexcept;

    qsizetype lineCount() const { return m_wide ? m_wideStarts.size() : m_starts.size(); }
    qsizetype lineStart(qsizetype line) const
    {
        return m_wide ? qsizetype(m_wideStarts[line]) : qsizetype(m_starts[line]);
    }
    // The line holding byte offset; an offset at a line's start belongs to it.
    qsizetype lineAt(qsizetype offset) const;
    // Widest line in columns (tabs, wide and zero-width characters counted).
    qsizetype widestColumns() const { return std::max(m_widestClosed, m_openColumns); }
    bool allAscii() const { return m_allAscii; }

private:
    template <typename Offset>
    void scan(const char *data, qsizetype from, qsizetype size, GrowingArray<Offset> &starts);
    void widen();

    GrowingArray<quint32> m_starts;
    GrowingArray<qint64> m_wideStarts;
    bool m_wide = false;
    // The last line may still grow: its start, and its columns so far (a CR
    // at the very end counted, as it shows until an LF makes it a break).
    qsizetype m_openStart = 0;
    qsizetype m_openColumns = 0;
    qsizetype m_widestClosed = 0; // of the lines before it
    bool m_allAscii = true;
    // The widest of the lines before each of the last lines closed, by line
    // number modulo kRecentLines.
    std::array<qsizetype, kRecentLines> m_widestBefore{};
};

} // namespace panetext
