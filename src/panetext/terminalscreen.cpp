/*
 * Edits the tail of a byte text as screen output moves a cursor over it, keeping style runs in
 * step. While the cursor is at the end, bytes go straight onto the text. Otherwise resolve() gives
 * the cursor a row and column, and edits gather in ScreenRow objects while the text still holds
 * the old bytes. sync() writes those rows back and corrects the line starts, so it has to run
 * before lines are inserted or cut, or rows thrown away. arrivedOnLastLine() leads back to plain
 * appending.
 */
#include "panetext/terminalscreen.h"

#include "panetext/columns.h"
#include "panetext/styleruns.h"
#include "codec/utf8.h"

#include <algorithm>
#include <cstring>

namespace panetext {

namespace {

// Moves take the cursor no further right than this, and characters
// inserted push none past it; text goes on past it.
constexpr qsizetype kMaxMoveColumn = 1 << 20;
// An erase's end meaning the rest of the row; half the largest value leaves headroom for sums.
constexpr qsizetype kWholeRow = std::numeric_limits<qsizetype>::max() / 2;

} // namespace

void TerminalScreen::reset()
{
    m_starts.clear();
    m_lineCount = 1;
    m_counted = 0;
    // The next countLines() then finds the starts afresh, so a reset costs no scan of the text.
    m_linesKnown = false;
    m_top = 0;
    m_atEnd = true;
    m_row = m_column = 0;
    m_returnPending = false;
    m_style = 0;
    m_saved = false;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_lowestChange = m_text.size();
    m_squeeze = false;
}

void TerminalScreen::endSqueeze()
{
    // While squeezing, size() also counts the unused room; the cut makes it the end of the written
    // text again.
    m_text.truncate(m_squeezed);
    m_squeeze = false;
}

void TerminalScreen::markChanged(qsizetype offset)
{
    m_lowestChange = std::min(m_lowestChange, offset);
}

void TerminalScreen::appendBreak(bool withCarriageReturn)
{
    const qsizetype at = m_text.size();
    appendAtEnd(withCarriageReturn ? "\r\n" : "\n", withCarriageReturn ? 2 : 1);
    // The start may be noted only if every byte before the break is counted. Otherwise breaks in
    // between would be skipped, so this one is left for countLines() to find.
    if (m_linesKnown && m_counted == at) {
        pushStart(m_text.size());
        m_counted = m_text.size();
    }
}

void TerminalScreen::pushStart(qsizetype start)
{
    m_starts.push_back(start);
    ++m_lineCount;
    while (qsizetype(m_starts.size()) > kRows + 1)
        m_starts.pop_front();
    m_top = std::max(m_top, m_lineCount - kRows);
}

void TerminalScreen::countLines()
{
    const char *data = m_text.constData();
    const qsizetype size = m_text.size();
    if (!m_linesKnown) {
        // The last lines alone: nothing above the screen is ever needed.
        std::vector<qsizetype> starts;
        qsizetype end = size;
        while (qsizetype(starts.size()) < kRows) {
            const auto *lf = static_cast<const char *>(memrchr(data, '\n', size_t(end)));
            if (!lf) {
                starts.push_back(0);
                break;
            }
            starts.push_back(lf - data + 1);
            // Leaves out the break just found, so the next search meets the one before it. For
            // "a\nb" the starts come as 2, then 0, and are reversed below.
            end = lf - data;
        }
        m_starts.assign(starts.rbegin(), starts.rend());
        m_lineCount = qsizetype(m_starts.size());
        m_top = 0;
        m_counted = size;
        m_linesKnown = true;
        return;
    }
    for (qsizetype at = m_counted; at < size;) {
        const auto *lf = static_cast<const char *>(std::memchr(data + at, '\n', size_t(size - at)));
        if (!lf)
            break;
        at = lf - data + 1;
        pushStart(at);
    }
    m_counted = size;
}

qsizetype TerminalScreen::lineStart(qsizetype line) const
{
    return m_starts[size_t(line - (m_lineCount - qsizetype(m_starts.size())))];
}

qsizetype TerminalScreen::contentEnd(qsizetype line) const
{
    if (line + 1 >= m_lineCount)
        return m_text.size();
    qsizetype end = lineStart(line + 1) - 1;
    // The first test keeps an empty line from looking at the byte before its own start. For
    // "ab\r\n" the end goes from 3 to 2.
    if (end > lineStart(line) && m_text.at(end - 1) == '\r')
        --end;
    return end;
}

void TerminalScreen::resolve()
{
    countLines();
    if (m_atEnd) {
        m_atEnd = false;
        m_row = m_lineCount - 1;
        if (const ScreenRow *r = findRow(m_row)) {
            m_column = r->extent();
        } else {
            const char *data = m_text.constData();
            m_column = columns::advance(data + lineStart(m_row), data + m_text.size(), 0);
        }
    }
    // Comes after the column was taken from the text's end, which would otherwise override the
    // return.
    if (m_returnPending) {
        m_returnPending = false;
        m_column = 0;
    }
}

// The pointer holds only until m_rows next changes.
ScreenRow *TerminalScreen::findRow(qsizetype line)
{
    for (ScreenRow &r : m_rows)
        if (r.line() == line)
            return &r;
    return nullptr;
}

// The lines must be counted already: appendBreak() raises m_lineCount only then, and the loop ends
// by it.
void TerminalScreen::ensureLine(qsizetype line)
{
    while (m_lineCount - 1 < line)
        appendBreak(false);
}

ScreenRow &TerminalScreen::row(qsizetype line)
{
    if (ScreenRow *r = findRow(line))
        return *r;
    // Before the data pointer is taken, since appending may move the text's buffer.
    ensureLine(line);
    const char *data = m_text.constData();
    const qsizetype start = lineStart(line);
    m_rows.push_back(ScreenRow::read(line, data + start, data + contentEnd(line), start, m_runs));
    return m_rows.back();
}

void TerminalScreen::writeElsewhere(const char *data, qsizetype size)
{
    const char *p = data;
    const char *const end = data + size;
    // A CR that ended the last write and this LF make one line break.
    if (m_returnPending && p < end && *p == '\n') {
        lineFeed();
        ++p;
    }
    while (p < end) {
        // A line feed below may have brought the cursor back to the text's end; the rest then goes
        // in whole.
        if (appending()) {
            appendAtEnd(p, end - p);
            return;
        }
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *partEnd = lf ? lf : end;
        const bool crlf = lf && partEnd > p && partEnd[-1] == '\r';
        writeCharacters(p, crlf ? partEnd - 1 : partEnd);
        if (!lf)
            return;
        if (crlf)
            m_returnPending = true;
        lineFeed();
        p = lf + 1;
    }
}

void TerminalScreen::writeCharacters(const char *begin, const char *end)
{
    // Returns before resolve(), which would use up a pending CR that the coming line feed still
    // needs for its CR LF.
    if (begin == end)
        return;
    resolve();
    ScreenRow &r = row(m_row);
    for (const char *p = begin; p < end;) {
        char32_t c;
        const int length = codec::utf8::decode(p, end, &c);
        if (c == '\t') {
            const qsizetype stop = columns::nextTabStop(m_column);
            r.tab(m_column, stop, m_style);
            m_column = stop;
        } else if (const int width = columns::widthOf(c); width == 0) {
            r.addMark(m_column, p, length);
        } else {
            r.put(m_column, c, width, m_style);
            m_column += width;
        }
        p += length;
    }
}

void TerminalScreen::lineFeed()
{
    // Read first, because resolve() clears it.
    const bool withReturn = m_returnPending;
    if (m_atEnd && m_rows.empty()) {
        m_returnPending = false;
        appendBreak(withReturn);
        return;
    }
    resolve();
    if (m_row >= m_lineCount - 1) {
        // A cursor moved below the last line gets the missing lines first, so the new break
        // follows its own row.
        ensureLine(m_row);
        appendBreak(withReturn);
        m_row = m_lineCount - 1;
    } else {
        // Moving onto a line that exists leaves the text as it is; a pending CR adds no byte.
        ++m_row;
    }
    // A bare LF also goes to the first column, not just straight down.
    m_column = 0;
    if (m_row == m_lineCount - 1)
        arrivedOnLastLine();
}

void TerminalScreen::arrivedOnLastLine()
{
    // At the start of an empty last line the cursor is at the text's end,
    // and appending may go on.
    if (const ScreenRow *r = findRow(m_row); r && r->extent() > 0)
        return;
    // The rows are dropped below, so their changes must reach the text first; the test that
    // follows needs the corrected starts too.
    sync();
    if (lineStart(m_row) != m_text.size())
        return;
    m_rows.clear();
    m_atEnd = true;
}

void TerminalScreen::backspace()
{
    resolve();
    if (m_column > 0)
        --m_column;
}

void TerminalScreen::tab()
{
    resolve();
    const qsizetype stop = columns::nextTabStop(m_column);
    row(m_row).tab(m_column, stop, m_style);
    m_column = stop;
}

void TerminalScreen::reverseIndex()
{
    resolve();
    if (m_row > m_top) {
        --m_row;
        return;
    }
    // At the screen's top the screen scrolls down: an empty line comes in
    // at the top, and a full screen's last line goes.
    ensureLine(m_row);
    // The insertion shifts offsets and line numbers, so the rows are written back and let go
    // beforehand.
    sync();
    m_rows.clear();
    const qsizetype at = lineStart(m_top);
    m_text.insert(at, '\n');
    m_runs.replace(at, at, 1, 0, m_text.size());
    markChanged(at);
    // The place of the top line's start. That offset now belongs to the new empty line, the old
    // top line starts one byte later, and the starts after it move by one: {0, 3, 6} with the top
    // at 0 becomes {0, 1, 4, 7}.
    const auto index = size_t(m_top - (m_lineCount - qsizetype(m_starts.size())));
    for (size_t i = index + 1; i < m_starts.size(); ++i)
        ++m_starts[i];
    m_starts.insert(m_starts.begin() + qsizetype(index) + 1, at + 1);
    ++m_lineCount;
    m_counted = m_text.size();
    if (m_lineCount > m_top + kRows)
        dropLinesAfter(m_top + kRows - 1);
}

void TerminalScreen::cursorUp(qsizetype count)
{
    resolve();
    m_row = std::max(m_top, m_row - count);
}

void TerminalScreen::cursorDown(qsizetype count)
{
    resolve();
    // May stand below the last line; the text gains no line until something is written there.
    m_row = std::min(bottom(), m_row + count);
}

void TerminalScreen::cursorForward(qsizetype count)
{
    resolve();
    // The outer max keeps a cursor that text has carried past the limit from being pulled back by
    // a forward move.
    m_column = std::max(m_column, std::min(kMaxMoveColumn, m_column + count));
}

void TerminalScreen::cursorBackward(qsizetype count)
{
    resolve();
    m_column = std::max<qsizetype>(0, m_column - count);
}

void TerminalScreen::nextLine(qsizetype count)
{
    cursorDown(count);
    // Set after cursorDown(), whose resolve() may take the column from the text's end.
    m_column = 0;
}

void TerminalScreen::previousLine(qsizetype count)
{
    cursorUp(count);
    m_column = 0;
}

void TerminalScreen::setColumn(qsizetype column)
{
    resolve();
    m_column = std::min(kMaxMoveColumn, column);
}

void TerminalScreen::setRow(qsizetype row)
{
    resolve();
    m_row = std::min(bottom(), m_top + row);
}

void TerminalScreen::setPosition(qsizetype row, qsizetype column)
{
    setRow(row);
    m_column = std::min(kMaxMoveColumn, column);
}

void TerminalScreen::saveCursor()
{
    resolve();
    m_saved = true;
    // Kept relative to the top, so it names the same screen row after scrolling: row 60 under top
    // 20 is saved as 40 and comes back as 65 under top 25.
    m_savedRow = m_row - m_top;
    m_savedColumn = m_column;
}

void TerminalScreen::restoreCursor()
{
    resolve();
    m_row = m_saved ? std::min(bottom(), m_top + m_savedRow) : m_top;
    m_column = m_saved ? m_savedColumn : 0;
}

void TerminalScreen::eraseInLine(int mode, quint32 style)
{
    // At the text's end nothing follows the cursor.
    if (mode == 0 && appending())
        return;
    resolve();
    // A plain erase below the last line has nothing to clear and must not create lines; a styled
    // one needs cells, so row() makes them.
    if (mode < 0 || mode > 2 || (m_row >= m_lineCount && style == 0))
        return;
    ScreenRow &r = row(m_row);
    if (mode == 0)
        r.erase(m_column, kWholeRow, style);
    else if (mode == 1)
        r.erase(0, m_column + 1, style);
    else
        r.erase(0, kWholeRow, style);
}

void TerminalScreen::emptyRow(qsizetype line, quint32 style)
{
    if (line >= m_lineCount)
        return;
    if (style != 0) {
        row(line).erase(0, kWholeRow, style);
    } else if (ScreenRow *r = findRow(line)) {
        r->erase(0, kWholeRow, 0);
    } else if (contentEnd(line) > lineStart(line)) {
        // The old cells need not be read, only their byte length, which tells sync() how much of
        // the text to replace.
        m_rows.push_back(ScreenRow::emptied(line, contentEnd(line) - lineStart(line)));
    }
}

void TerminalScreen::eraseInDisplay(int mode, quint32 style)
{
    resolve();
    if (mode < 0 || mode > 2)
        return;
    if (mode >= 1) {
        for (qsizetype line = m_top; line < std::min(m_row, m_lineCount); ++line)
            emptyRow(line, style);
    }
    eraseInLine(mode, style);
    if (mode == 1)
        return;
    // Plain empty lines below the cursor can leave the text, but lines with a background must stay
    // to carry it.
    if (style == 0) {
        dropLinesAfter(m_row);
    } else {
        for (qsizetype line = m_row + 1; line < m_lineCount; ++line)
            emptyRow(line, style);
    }
}

void TerminalScreen::dropLinesAfter(qsizetype line)
{
    if (line >= m_lineCount - 1)
        return;
    sync();
    // The content's end, so the break after the line goes too and it becomes the last one.
    const qsizetype cut = contentEnd(line);
    m_text.truncate(cut);
    m_runs.truncate(cut);
    markChanged(cut);
    std::erase_if(m_rows, [line](const ScreenRow &r) { return r.line() > line; });
    while (m_lineCount > line + 1) {
        m_starts.pop_back();
        --m_lineCount;
    }
    // The text is shorter now; a count left beyond its end would make countLines() miss bytes
    // appended later.
    m_counted = m_text.size();
}

void TerminalScreen::eraseCharacters(qsizetype count, quint32 style)
{
    resolve();
    if (m_row >= m_lineCount && style == 0)
        return;
    row(m_row).erase(m_column, m_column + count, style);
}

void TerminalScreen::deleteCharacters(qsizetype count)
{
    resolve();
    if (m_row >= m_lineCount)
        return;
    row(m_row).deleteCells(m_column, count);
}

void TerminalScreen::insertCharacters(qsizetype count, quint32 style)
{
    resolve();
    if (m_row >= m_lineCount)
        return;
    row(m_row).insertCells(m_column, count, style, kMaxMoveColumn);
}

// Rewrites the text from the first changed byte on. Rows stand in m_rows in the order they were
// taken out, so the dirty ones are sorted by line, and their old byte ranges are worked out while
// the starts still match the text.
void TerminalScreen::sync()
{
    std::vector<ScreenRow *> dirty;
    for (ScreenRow &r : m_rows)
        if (r.dirty())
            dirty.push_back(&r);
    if (dirty.empty())
        return;
    std::sort(dirty.begin(), dirty.end(), [](const ScreenRow *a, const ScreenRow *b) { return a->line() < b->line(); });
    struct Cut
    {
        ScreenRow *row;
        qsizetype from; // of the old bytes that change
        qsizetype end;  // of the row's old bytes
    };
    std::vector<Cut> cuts;
    for (ScreenRow *r : dirty) {
        const qsizetype start = lineStart(r->line());
        cuts.push_back({r, start + r->dirtyOffset(), start + r->renderedBytes()});
    }
    const qsizetype firstLine = dirty.front()->line();
    const qsizetype from = cuts.front().from;
    const qsizetype oldSize = m_text.size();
    // What follows the first change is written again: the rows from their
    // cells, the lines between them from their old bytes and styles.
    const QByteArray tail = m_text.sliced(from);
    std::vector<StyleRuns::Run> tailRuns;
    {
        const qsizetype first = m_runs.runAt(from);
        // The run that covers the cut is entered as starting there, in style 0 if there is none,
        // so the list is never empty.
        tailRuns.push_back({from, first >= 0 ? m_runs.run(first).style : 0});
        for (StyleRuns::Reader reader = m_runs.readFrom(first + 1); !reader.atEnd(); reader.next())
            tailRuns.push_back(reader.run());
    }
    m_text.truncate(from);
    m_runs.truncate(from);
    markChanged(from);
    size_t runIndex = 0;
    // Takes offsets of the old text and splits the copy where the style changes. With runs from 10
    // and 15, copying 12 to 18 appends 12 to 15 in the first style and 15 to 18 in the second.
    // runIndex only moves forward, so calls must come in rising order.
    const auto copyOld = [&](qsizetype begin, qsizetype end) {
        while (begin < end) {
            while (runIndex + 1 < tailRuns.size() && tailRuns[runIndex + 1].start <= begin)
                ++runIndex;
            const qsizetype partEnd =
                runIndex + 1 < tailRuns.size() ? std::min(end, tailRuns[runIndex + 1].start) : end;
            const qsizetype at = m_text.size();
            m_text.append(tail.constData() + (begin - from), partEnd - begin);
            m_runs.appended(at, tailRuns[runIndex].style);
            begin = partEnd;
        }
    };
    qsizetype oldAt = from;
    for (const Cut &cut : cuts) {
        copyOld(oldAt, cut.from);
        cut.row->render(m_text, m_runs);
        // Skips the row's old bytes, which the rendered ones replace.
        oldAt = cut.end;
    }
    copyOld(oldAt, oldSize);
    const char *data = m_text.constData();
    // The first changed line keeps its start, as the rewrite begins at or after it. The number of
    // lines is unchanged too, so only the later starts are found again.
    qsizetype at = lineStart(firstLine);
    for (qsizetype line = firstLine + 1; line < m_lineCount; ++line) {
        const auto *lf = static_cast<const char *>(std::memchr(data + at, '\n', size_t(m_text.size() - at)));
        at = lf - data + 1;
        m_starts[size_t(line - (m_lineCount - qsizetype(m_starts.size())))] = at;
    }
    m_counted = m_text.size();
}

void TerminalScreen::endPiece()
{
    // Must come before rows are let go, or their unwritten changes would be lost.
    sync();
    // The cursor's row stays a row of columns for the next piece.
    if (!m_atEnd)
        std::erase_if(m_rows, [this](const ScreenRow &r) { return r.line() != m_row; });
}

} // namespace panetext
