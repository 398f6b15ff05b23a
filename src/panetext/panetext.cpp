/*
 * Turns terminal output into the text shown and answers questions about positions in it. Output
 * passes through m_reader into m_screen, which writes m_bytes and m_runs; indexFrom() then brings
 * the line table, the UTF-16 index and the column marks in step with the new bytes. setUtf8() and
 * append() end in that call, since the lookups read the tables without checking them against the
 * text. Caret and word steps find the line, convert a window of it to UTF-16 for Qt's boundary
 * finder, and count the units found back into bytes.
 */
#include "panetext/panetext.h"

#include "panetext/columns.h"
#include "panetext/controlscan.h"
#include "codec/utf8.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace panetext {

namespace {

// Text around a position that the boundary finders look at; graphemes and
// words longer than this are cut, which only shortens a caret step.
constexpr qsizetype kGraphemeWindow = 64;
constexpr qsizetype kWordWindow = 256;
constexpr qsizetype kColumnMarkSpacing = 4096;

} // namespace

PaneText::PaneText()
{
    // An empty text needs its tables too: this gives the UTF-16 index its pointer to m_bytes and
    // the line table its one empty line.
    setUtf8({});
}

void PaneText::setUtf8(QByteArray output)
{
    m_styles.clear();
    m_runs.clear();
    m_reader.reset();
    m_bytes = std::move(output);
    m_screen.reset();
    // When firstControl() finds nothing, the bytes passed in are the text already, and reader and
    // screen stay as reset.
    if (firstControl(m_bytes.constData(), m_bytes.size()) < m_bytes.size()) {
        // Colours alone leave less to show than was read: the text is
        // squeezed out of the output's own bytes, so that no fresh pages
        // are written, until something else needs the screen.
        char *const data = m_bytes.data();
        const qsizetype size = m_bytes.size();
        m_screen.beginSqueeze(0);
        const qsizetype read = m_reader.readAppending(data, size, m_screen, m_styles);
        // A copy, since the screen goes on to change m_bytes, the buffer these bytes lie in.
        const QByteArray rest(data + read, size - read);
        m_screen.endSqueeze();
        m_reader.read(rest.constData(), rest.size(), m_screen, m_styles);
        m_screen.endPiece();
        // The sequences' bytes are let go.
        if (m_bytes.capacity() - m_bytes.size() > m_bytes.size() / 8)
            m_bytes.squeeze();
    }
    m_lines.clear();
    m_utf16.reset(&m_bytes);
    m_lineColumns = {};
    indexFrom(0);
}

// What dropped held before lands in this text and is discarded by clear(), which also empties the
// styles and runs, as they are not handed over.
void PaneText::clearInto(DroppedText &dropped)
{
    dropped.bytes.swap(m_bytes);
    dropped.lines.swap(m_lines);
    dropped.utf16.swapTables(m_utf16);
    clear();
}

void PaneText::swapFinished(PaneText &other)
{
    m_bytes.swap(other.m_bytes);
    std::swap(m_styles, other.m_styles);
    m_runs.swap(other.m_runs);
    m_lines.swap(other.m_lines);
    m_utf16.swapTables(other.m_utf16);
    std::swap(m_lineColumns, other.m_lineColumns);
    // Each screen is bound to its own object's m_bytes and m_runs, whose contents have just
    // changed places, so what it and the reader remember no longer fits.
    for (PaneText *text : {this, &other}) {
        text->m_reader.reset();
        text->m_screen.reset();
    }
}

qsizetype PaneText::append(QByteArrayView output)
{
    // Taken before the resize below, as size() counts the added room from then on.
    const qsizetype oldSize = size();
    m_screen.beginPiece();
    if (m_screen.appending()) {
        // Characters and colours go straight to the end of the text, in room
        // made once for the whole piece.
        m_bytes.resize(oldSize + output.size());
        m_screen.beginSqueeze(oldSize);
        const qsizetype read = m_reader.readAppending(output.data(), output.size(), m_screen, m_styles);
        m_screen.endSqueeze();
        output = output.sliced(read);
    }
    m_reader.read(output.data(), output.size(), m_screen, m_styles);
    m_screen.endPiece();
    const qsizetype changed = m_screen.lowestChange();
    // The tables still describe the old bytes past the change. If a text of 10 bytes was rewritten
    // from offset 6, they are cut back to 6 first, and indexFrom(6) then takes in the new tail.
    if (changed < oldSize) {
        m_lines.rewind(m_bytes, changed);
        m_utf16.truncate(changed);
    }
    indexFrom(changed);
    return changed;
}

qsizetype PaneText::appendPlain(QByteArrayView text)
{
    // The cursor goes back to the text's end, in the plain style.
    m_reader.reset();
    m_screen.reset();
    if (text.isEmpty() || m_bytes.isEmpty() || m_bytes.endsWith('\n'))
        return append(text);
    // The line break is usually the first change: after "ab" it goes in at 2 and the notice at 3,
    // so the smaller offset is returned.
    const qsizetype changed = append("\n");
    return std::min(changed, append(text));
}

void PaneText::indexFrom(qsizetype from)
{
    // Column marks past a rewritten offset no longer hold; those before it do.
    LineColumns &lc = m_lineColumns;
    // A mark exactly at from stays, as its column depends only on the bytes before it. A simple
    // line has no marks, so it is forgotten and checked again from its start. Otherwise lc.end
    // falls back to the last mark kept, which tells columnsOf() that the rest is unmeasured.
    if (lc.line >= 0 && from < lc.end) {
        while (!lc.marks.empty() && lc.marks.back().offset > from)
            lc.marks.pop_back();
        if (lc.marks.empty())
            lc = {};
        else
            lc.end = lc.marks.back().offset;
    }
    m_lines.extend(m_bytes, from);
    // Comes after extend(), whose scan settles whether the text is still all ASCII.
    m_utf16.appended(from, m_lines.allAscii());
}

QString PaneText::textBetween(qsizetype begin, qsizetype end) const
{
    // begin is clamped first and then bounds end, so a range past the text is clipped and a
    // reversed one comes out empty.
    begin = std::clamp<qsizetype>(begin, 0, size());
    end = std::clamp<qsizetype>(end, begin, size());
    return textString(m_bytes.constData() + begin, end - begin);
}

qsizetype PaneText::lineEnd(qsizetype line) const
{
    if (line + 1 >= lineCount())
        return size();
    // In "ab\r\ncd" the second line starts at 4: one less is the LF at 3, and the CR before it
    // moves the end to 2. The comparison with the line's start keeps an empty line from looking at
    // a byte of the line before.
    qsizetype end = lineStart(line + 1) - 1;
    if (end > lineStart(line) && m_bytes.at(end - 1) == '\r')
        --end;
    return end;
}

qsizetype PaneText::snap(qsizetype offset) const
{
    // Clamping and the step to a character's start come first, so that the bytes compared next are
    // whole characters. In "ab\r\n" offset 3 gives 2, the line's end.
    offset = snapBackward(std::clamp<qsizetype>(offset, 0, size()));
    if (offset > 0 && offset < size() && m_bytes.at(offset) == '\n' && m_bytes.at(offset - 1) == '\r')
        --offset;
    return offset;
}

qsizetype PaneText::snapForward(qsizetype offset) const
{
    return codec::utf8::characterStartAfter(m_bytes.constData(), size(), offset);
}

qsizetype PaneText::snapBackward(qsizetype offset) const
{
    return codec::utf8::characterStart(m_bytes.constData(), size(), offset);
}

namespace {

// The byte offset reached after units UTF-16 code units from begin.
qsizetype advanceUnits(const QByteArray &bytes, qsizetype begin, qsizetype units)
{
    return codec::utf8::advanceUtf16(bytes.constData(), begin, bytes.size(), units);
}

struct Window
{
    qsizetype begin;
    QString text;
    qsizetype caret; // offset's position in text, in UTF-16 units
};

} // namespace

qsizetype PaneText::nextPosition(qsizetype offset) const
{
    const qsizetype line = lineAt(offset);
    const qsizetype end = lineEnd(line);
    // From the line's end the whole break is crossed at once, CR LF included; on the last line the
    // caret stays at the text's end.
    if (offset >= end)
        return line + 1 < lineCount() ? lineStart(line + 1) : size();
    // The window starts at offset itself, so offset has to be a caret position already: the finder
    // takes the window's start for a boundary. Rounding up keeps the cut from splitting a
    // character.
    const qsizetype windowEnd = snapForward(std::min(end, offset + kGraphemeWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, textBetween(offset, windowEnd));
    const qsizetype units = finder.toNextBoundary();
    return units < 0 ? windowEnd : advanceUnits(m_bytes, offset, units);
}

qsizetype PaneText::previousPosition(qsizetype offset) const
{
    const qsizetype line = lineAt(offset);
    const qsizetype start = lineStart(line);
    if (offset <= start)
        return line > 0 ? lineEnd(line - 1) : 0;
    // Rounded up to a character's start; the window ends at offset, and the finder walks back from
    // there.
    const qsizetype windowBegin = snapForward(std::max(start, offset - kGraphemeWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, textBetween(windowBegin, offset));
    finder.toEnd();
    const qsizetype units = finder.toPreviousBoundary();
    return units < 0 ? windowBegin : advanceUnits(m_bytes, windowBegin, units);
}

qsizetype PaneText::nextWordStart(qsizetype offset) const
{
    const qsizetype line = lineAt(offset);
    const qsizetype end = lineEnd(line);
    if (offset >= end)
        return nextPosition(offset);
    const qsizetype windowEnd = snapForward(std::min(end, offset + kWordWindow));
    const QString window = textBetween(offset, windowEnd);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, window);
    // Boundaries that only end a word are passed over: in "ab cd" from 0 the one at 2 is skipped
    // and 3 is returned. The window's own end is left to the return below, which gives the line's
    // end, or the cut when no word starts within the window.
    for (qsizetype units = finder.toNextBoundary(); units > 0 && units < window.size();
         units = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            return advanceUnits(m_bytes, offset, units);
    }
    return windowEnd;
}

qsizetype PaneText::previousWordStart(qsizetype offset) const
{
    const qsizetype line = lineAt(offset);
    const qsizetype start = lineStart(line);
    if (offset <= start)
        return previousPosition(offset);
    const qsizetype windowBegin = snapForward(std::max(start, offset - kWordWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, textBetween(windowBegin, offset));
    finder.toEnd();
    // In "ab cd" offset 5 gives 3. From 3 the boundary at 2 only ends a word, the next is 0, and
    // the loop stops there with the window's start as the result.
    for (qsizetype units = finder.toPreviousBoundary(); units > 0; units = finder.toPreviousBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            return advanceUnits(m_bytes, windowBegin, units);
    }
    return windowBegin;
}

std::pair<qsizetype, qsizetype> PaneText::wordAt(qsizetype offset) const
{
    const qsizetype line = lineAt(offset);
    const qsizetype start = lineStart(line);
    const qsizetype end = lineEnd(line);
    if (start == end)
        return {offset, offset};
    // An offset inside the line break counts as the line's end.
    offset = std::clamp(offset, start, end);
    const qsizetype windowBegin = snapForward(std::max(start, offset - kWordWindow));
    const qsizetype windowEnd = snapForward(std::min(end, offset + kWordWindow));
    const QString window = textBetween(windowBegin, windowEnd);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, window);
    // The finder counts UTF-16 units, so the caret's place in the window is the length of the text
    // before it.
    const qsizetype caret = textBetween(windowBegin, offset).size();
    // At the line's end the word is the one that ends there.
    qsizetype left = caret;
    qsizetype right = caret;
    finder.setPosition(caret);
    if (caret == window.size()) {
        left = finder.toPreviousBoundary();
    } else {
        // On a boundary the word to the right is taken, so left stays at the caret. In "foo bar"
        // offset 5 gives 4 to 7, while offset 3 gives the space, 3 to 4. The position is set again
        // because the step to the left moved the finder.
        if (!finder.isAtBoundary())
            left = finder.toPreviousBoundary();
        finder.setPosition(caret);
        right = finder.toNextBoundary();
    }
    // The finder returns -1 when it has no boundary; the window's edge stands in for it.
    const auto toOffset = [&](qsizetype units, qsizetype fallback) {
        return units < 0 ? fallback : advanceUnits(m_bytes, windowBegin, units);
    };
    return {toOffset(left, windowBegin), toOffset(right, windowEnd)};
}

// Brings the cache of one line up to that line's present end and returns it. The reference holds
// that line only until another line is asked for or the text changes. A line that is not simple
// has marks in rising order, the first at its start with column 0 and the last at its end.
const PaneText::LineColumns &PaneText::columnsOf(qsizetype line) const
{
    LineColumns &lc = m_lineColumns;
    const qsizetype start = lineStart(line);
    const qsizetype end = lineEnd(line);
    if (lc.line == line && lc.end == end)
        return lc;
    // A line only grows, but a CR that ended it leaves its content when an
    // LF follows.
    if (lc.line != line || end < lc.end)
        lc = {.line = line, .end = start, .simple = true, .marks = {}};
    const char *data = m_bytes.constData();
    if (lc.simple) {
        // Only the bytes past lc.end are looked at; those before were found to be printable ASCII
        // by an earlier call.
        lc.simple = std::all_of(data + lc.end, data + end, [](char c) { return c >= 0x20 && c < 0x7F; });
        if (lc.simple) {
            lc.end = end;
            return lc;
        }
        // The first other character ends the shortcut. No marks were kept so far, so measuring
        // begins at the line's start.
        lc.marks = {{start, 0}};
    } else if (lc.marks.size() > 1) {
        // The last mark stood at the old end, maybe short of a full step.
        lc.marks.pop_back();
    }
    qsizetype at = lc.marks.back().offset;
    qsizetype column = lc.marks.back().column;
    while (at < end) {
        // The column is carried from step to step, since a tab's width depends on where it begins.
        // A line of 10000 ASCII bytes with a tab gets marks at 0, 4096, 8192 and 10000.
        const qsizetype next = snapForward(std::min(end, at + kColumnMarkSpacing));
        column += columns::advance(data + at, data + next, column);
        at = next;
        lc.marks.push_back({at, column});
    }
    lc.end = end;
    return lc;
}

qsizetype PaneText::columnAt(qsizetype line, qsizetype offset) const
{
    const qsizetype start = lineStart(line);
    offset = std::clamp(offset, start, lineEnd(line));
    const char *data = m_bytes.constData();
    // Near the line's start the bytes are measured directly, which leaves the cached line in
    // place.
    if (offset - start < kColumnMarkSpacing)
        return columns::advance(data + start, data + offset, 0);
    const LineColumns &lc = columnsOf(line);
    if (lc.simple)
        return offset - start;
    // Finds the first mark past offset; the one before it always exists, as the first mark is at
    // the line's start. With marks at 4096 and 8192, offset 5000 measures 904 bytes from the first
    // of them.
    const auto it = std::upper_bound(lc.marks.begin(), lc.marks.end(), offset,
                                     [](qsizetype value, const ColumnMark &m) { return value < m.offset; });
    const ColumnMark mark = *std::prev(it);
    return mark.column + columns::advance(data + mark.offset, data + offset, mark.column);
}

std::pair<qsizetype, qsizetype> PaneText::offsetAtColumn(qsizetype line, qsizetype column) const
{
    const qsizetype start = lineStart(line);
    const qsizetype end = lineEnd(line);
    if (column <= 0)
        return {start, 0};
    const LineColumns &lc = columnsOf(line);
    if (lc.simple) {
        const qsizetype at = std::min(end, start + column);
        return {at, at - start};
    }
    const auto it = std::upper_bound(lc.marks.begin(), lc.marks.end(), column,
                                     [](qsizetype value, const ColumnMark &m) { return value < m.column; });
    ColumnMark mark = *std::prev(it);
    const char *data = m_bytes.constData();
    // Stops before the character that reaches past column: for a wide one on columns 4 and 5,
    // column 5 returns its start with column 4. A zero-width character does not move past column,
    // so it is stepped over along with the one it follows. A column beyond the line gives the
    // line's end and the column there.
    while (mark.offset < end) {
        char32_t c;
        const int length = codec::utf8::decode(data + mark.offset, data + end, &c);
        const qsizetype next =
            c == '\t' ? columns::nextTabStop(mark.column)
                      : mark.column + columns::widthOf(c);
        if (next > column)
            break;
        mark = {mark.offset + length, next};
    }
    return {mark.offset, mark.column};
}

} // namespace panetext
