#pragma once

#include "panetext/linetable.h"
#include "panetext/styleruns.h"
#include "panetext/styletable.h"
#include "panetext/terminalreader.h"
#include "panetext/terminalscreen.h"
#include "panetext/textstring.h"
#include "panetext/utf16index.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

namespace panetext {

// The large storage of a text, taken out of it to be freed elsewhere.
struct DroppedText
{
    QByteArray bytes;
    LineTable lines;
    Utf16Index utf16;
};

// The text of the output pane: what a terminal would show of the output set
// or appended, as UTF-8 without escape sequences, the styles of its
// characters as runs beside it, and the tables that let a view find any
// line, column or UTF-16 offset without walking the whole text. Output is
// read as a terminal reads it (see TerminalReader and TerminalScreen): output
// without ESC, BS or a CR that no LF follows is the text byte for byte, and
// goes in without a copy when set whole. Appending grows the tables by the
// new bytes only (and by the last line when output rewrote it), and leaves
// the model exactly as setting the whole output would. Positions are byte
// offsets on character boundaries. A line's content excludes its break, LF
// or CR LF; other control characters stay in the line.
class PaneText
{
public:
    PaneText();
    PaneText(const PaneText &) = delete;
    PaneText &operator=(const PaneText &) = delete;

    // output must be valid UTF-8.
    void setUtf8(QByteArray output);
    // output must be valid UTF-8 of whole characters; an escape sequence
    // may go on in the next piece. Returns the first offset of the text that
    // changed: the old size, unless the last line was rewritten.
    qsizetype append(QByteArrayView output);
    // Appends lines that are not a command's output (notices of the
    // program's): on a line of their own, read afresh in the plain style, a
    // sequence that the output's end cut dropped. Returns as append() does.
    qsizetype appendPlain(QByteArrayView text);
    void clear() { setUtf8({}); }
    // Empties the text, as clear() does, moving its large storage into
    // dropped without copying: a large text can so be freed elsewhere.
    void clearInto(DroppedText &dropped);
    // Exchanges two finished texts, without copying either: the text, its
    // styles and tables. What a later append would go on from (an
    // unfinished escape sequence, the cursor's place) is not exchanged: both
    // go on as from a text set whole.
    void swapFinished(PaneText &other);

    const QByteArray &bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    QString text() const { return textString(m_bytes.constData(), m_bytes.size()); }
    QString textBetween(qsizetype begin, qsizetype end) const;

    qsizetype lineCount() const { return m_lines.lineCount(); }
    qsizetype lineStart(qsizetype line) const { return m_lines.lineStart(line); }
    qsizetype lineEnd(qsizetype line) const;
    qsizetype lineAt(qsizetype offset) const { return m_lines.lineAt(offset); }
    qsizetype widestColumns() const { return m_lines.widestColumns(); }

    // The nearest caret position at or before offset: a character boundary
    // that does not split a CR LF.
    qsizetype snap(qsizetype offset) const;

    // Caret steps: a grapheme at a time inside a line; from a line's end to
    // the next line's start, and back.
    qsizetype nextPosition(qsizetype offset) const;
    qsizetype previousPosition(qsizetype offset) const;
    qsizetype nextWordStart(qsizetype offset) const;
    qsizetype previousWordStart(qsizetype offset) const;
    // The word, or run of non-word characters, around offset.
    std::pair<qsizetype, qsizetype> wordAt(qsizetype offset) const;

    // Columns of the grid (see columns.h) counted from the line's start.
    qsizetype columnAt(qsizetype line, qsizetype offset) const;
    // The start of the character that covers column in line, and its column.
    std::pair<qsizetype, qsizetype> offsetAtColumn(qsizetype line, qsizetype column) const;

    const StyleRuns &styleRuns() const { return m_runs; }
    const TextStyle &style(quint32 index) const { return m_styles.style(index); }

    qsizetype utf16Size() const { return m_utf16.utf16Size(); }
    qsizetype utf16At(qsizetype offset) const { return m_utf16.utf16At(offset); }
    qsizetype offsetAtUtf16(qsizetype utf16Offset) const { return m_utf16.byteAt(utf16Offset); }

private:
    struct ColumnMark
    {
        qsizetype offset;
        qsizetype column;
    };
    // Column marks of one long line, every few kilobytes, built on demand;
    // for a line that grows as output is appended they go on from where
    // they ended, so it is measured once, not at every paint.
    struct LineColumns
    {
        qsizetype line = -1;
        qsizetype end = -1;  // the line's end when they were made
        bool simple = false; // printable ASCII only: column = byte distance
        std::vector<ColumnMark> marks;
    };
    const LineColumns &columnsOf(qsizetype line) const;
    void indexFrom(qsizetype from);
    qsizetype snapForward(qsizetype offset) const;
    qsizetype snapBackward(qsizetype offset) const;

    QByteArray m_bytes;
    StyleTable m_styles;
    StyleRuns m_runs;
    TerminalScreen m_screen{m_bytes, m_runs};
    TerminalReader m_reader;
    LineTable m_lines;
    Utf16Index m_utf16;
    mutable LineColumns m_lineColumns;
};

} // namespace panetext
