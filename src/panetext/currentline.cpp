/*
 * Applies output to the last line of the text the way a terminal does, keeping the text, its style
 * runs and a cursor in step. write() appends the rest of a piece in bulk once the cursor is at the
 * end; otherwise it goes line by line through overwrite(), which sends characters and tabs
 * separate ways. After an append the line's start and the cursor's column are unknown, so
 * lineStart() and ensureColumn() come before their use. A carriage return is only noted, and the
 * next output, backspace or erase carries it out.
 */
#include "panetext/currentline.h"

#include "panetext/columns.h"
#include "panetext/styleruns.h"
#include "codec/utf8.h"

#include <algorithm>
#include <cstring>

namespace panetext {

namespace {

struct Character
{
    qsizetype length;
    char32_t codePoint;
};

Character characterAt(const QByteArray &text, qsizetype offset)
{
    Character c{};
    c.length = codec::utf8::decode(text.constData() + offset, text.constData() + text.size(), &c.codePoint);
    return c;
}

// A tab reaches to the next tab stop, so its width depends on where it starts: with stops every
// eight columns, one at column 3 is 5 wide.
qsizetype widthAt(char32_t c, qsizetype column)
{
    return c == '\t' ? columns::kTabWidth - column % columns::kTabWidth : columns::widthOf(c);
}

qsizetype previousCharacter(const QByteArray &text, qsizetype offset)
{
    return codec::utf8::characterStart(text.constData(), text.size(), offset - 1);
}

} // namespace

void CurrentLine::reset()
{
    const char *data = m_text.constData();
    const auto *lastBreak = static_cast<const char *>(memrchr(data, '\n', size_t(m_text.size())));
    m_lineStart = lastBreak ? lastBreak - data + 1 : 0;
    m_lineStartKnown = true;
    m_cursor = m_text.size();
    m_pad = 0;
    m_columnKnown = m_lineStart == m_cursor;
    m_column = 0;
    m_returnPending = false;
    m_style = 0;
    m_lowestChange = m_text.size();
}

void CurrentLine::returnToStart()
{
    m_returnPending = false;
    m_cursor = lineStart();
    // Erased columns that nothing was written after are dropped here, not stored as spaces.
    m_pad = 0;
    m_column = 0;
    m_columnKnown = true;
}

void CurrentLine::ensureColumn()
{
    if (m_columnKnown)
        return;
    const char *data = m_text.constData();
    m_column = columns::advance(data + lineStart(), data + m_cursor, 0) + m_pad;
    m_columnKnown = true;
}

void CurrentLine::write(const char *data, qsizetype size)
{
    const char *p = data;
    const char *const end = data + size;
    if (m_returnPending && p < end) {
        if (*p == '\n') {
            lineBreak(true);
            ++p;
        } else {
            returnToStart();
        }
    }
    while (p < end) {
        // lineBreak() leaves the cursor at the end, so after the first LF the rest of the piece
        // takes this way at once.
        if (atEnd()) {
            appendAtEnd(p, end - p);
            return;
        }
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *partEnd = lf ? lf : end;
        // The CR goes into the line break; passed to overwrite(), it would be stored as a
        // character on the line.
        const bool crlf = lf && partEnd > p && partEnd[-1] == '\r';
        overwrite(p, crlf ? partEnd - 1 : partEnd);
        if (!lf)
            return;
        lineBreak(crlf);
        p = lf + 1;
    }
}

void CurrentLine::appendAtEnd(const char *data, qsizetype size)
{
    const qsizetype at = m_text.size();
    // Into the room reserved ahead: QByteArray's append goes the long way
    // of an insert, which output in many short pieces feels.
    m_text.resize(at + size);
    std::memcpy(m_text.data() + at, data, size_t(size));
    m_runs.appended(at, m_style);
    m_cursor = m_text.size();
    // The line's start and the cursor's column are found when a rewrite
    // needs them, not for every piece.
    m_lineStartKnown = false;
    m_columnKnown = false;
}

qsizetype CurrentLine::lineStart()
{
    if (!m_lineStartKnown) {
        const char *data = m_text.constData();
        // m_lineStart does not lie past the true start, so only the bytes from there on are
        // searched, and with no LF among them it already is the start.
        const auto *lastBreak = static_cast<const char *>(
            memrchr(data + m_lineStart, '\n', size_t(m_text.size() - m_lineStart)));
        if (lastBreak)
            m_lineStart = lastBreak - data + 1;
        m_lineStartKnown = true;
    }
    return m_lineStart;
}

void CurrentLine::lineBreak(bool withCarriageReturn)
{
    m_returnPending = false;
    // The break goes to the end of the text, not to the cursor: after "abc", CR and LF the cursor
    // had yet to move, and all of abc stays.
    const qsizetype at = m_text.size();
    m_text.append(withCarriageReturn ? "\r\n" : "\n");
    m_runs.appended(at, m_style);
    m_lineStart = m_cursor = m_text.size();
    m_lineStartKnown = true;
    m_pad = 0;
    m_column = 0;
    m_columnKnown = true;
}

void CurrentLine::overwrite(const char *begin, const char *end)
{
    while (begin < end) {
        const auto *tabAt = static_cast<const char *>(std::memchr(begin, '\t', size_t(end - begin)));
        const char *partEnd = tabAt ? tabAt : end;
        if (partEnd > begin)
            overwriteCharacters(begin, partEnd);
        if (!tabAt)
            return;
        tab();
        begin = tabAt + 1;
    }
}

void CurrentLine::fillPad()
{
    if (m_pad == 0)
        return;
    const qsizetype at = m_text.size();
    m_text.append(m_pad, ' ');
    // m_column counted these columns already, so it stays as it is.
    m_runs.appended(at, 0);
    m_cursor = m_text.size();
    m_pad = 0;
}

void CurrentLine::overwriteCharacters(const char *begin, const char *end)
{
    ensureColumn();
    fillPad();
    const qsizetype width = columns::advance(begin, end, m_column);
    if (m_cursor == m_text.size()) {
        appendAtEnd(begin, end - begin);
        m_column += width;
        m_columnKnown = true;
        return;
    }
    // The characters under the new ones, with the combining marks of the
    // last; a wide character cut in half leaves a space, unless nothing
    // follows it.
    qsizetype covered = 0;
    qsizetype to = m_cursor;
    while (to < m_text.size() && covered < width) {
        const Character c = characterAt(m_text, to);
        // Writing x over a tab at column 3 covers 5 columns, so four spaces follow the x and the
        // rest of the line stays in place.
        covered += widthAt(c.codePoint, m_column + covered);
        to += c.length;
    }
    // New text of width 0 covers nothing, so the marks after the cursor stay.
    while (width > 0 && to < m_text.size()) {
        const Character c = characterAt(m_text, to);
        if (c.codePoint == '\t' || columns::widthOf(c.codePoint) != 0)
            break;
        to += c.length;
    }
    QByteArray replacement(begin, end - begin);
    if (covered > width && to < m_text.size())
        replacement.append(covered - width, ' ');
    replace(m_cursor, to, replacement, m_style);
    // Past the new bytes only: the filler spaces lie after the cursor.
    m_cursor += end - begin;
    m_column += width;
}

void CurrentLine::tab()
{
    ensureColumn();
    // The next stop, even when the cursor is on one: column 3 gives 8, column 8 gives 16.
    const qsizetype stop = (m_column / columns::kTabWidth + 1) * columns::kTabWidth;
    qsizetype at = m_cursor;
    qsizetype column = m_column;
    // A tab over existing characters moves the cursor and leaves them; a wide one across the stop
    // can take it a column further.
    while (m_pad == 0 && at < m_text.size() && column < stop) {
        const Character c = characterAt(m_text, at);
        column += widthAt(c.codePoint, column);
        at += c.length;
    }
    m_cursor = at;
    m_column = column;
    if (column >= stop)
        return;
    // Past the end: the tab itself, as the line would have had it.
    fillPad();
    appendAtEnd("\t", 1);
    m_column = stop;
    m_columnKnown = true;
}

void CurrentLine::backspace()
{
    if (m_returnPending)
        returnToStart();
    if (m_pad > 0) {
        --m_pad;
        --m_column;
        return;
    }
    const qsizetype start = lineStart();
    if (m_cursor <= start)
        return;
    // Back over combining marks to the character they belong to.
    qsizetype at = previousCharacter(m_text, m_cursor);
    Character c = characterAt(m_text, at);
    while (at > start && c.codePoint != '\t' && columns::widthOf(c.codePoint) == 0) {
        at = previousCharacter(m_text, at);
        c = characterAt(m_text, at);
    }
    m_cursor = at;
    // A tab's width depends on the column it starts at, which is not known here, so ensureColumn()
    // counts anew.
    if (c.codePoint == '\t')
        m_columnKnown = false;
    else if (m_columnKnown)
        m_column -= columns::widthOf(c.codePoint);
}

void CurrentLine::eraseInLine(int mode)
{
    if (m_returnPending)
        returnToStart();
    if (mode == 0) {
        if (m_cursor < m_text.size())
            truncate(m_cursor);
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    // The column has to be measured while the line's bytes are still there, as it becomes the pad:
    // erasing abc from its end leaves a pad of 3, and a following x is stored after three spaces.
    ensureColumn();
    if (mode == 2 || m_cursor == m_text.size()) {
        // Nothing stays on the line: the cursor stands past its new end.
        truncate(lineStart());
        m_cursor = lineStart();
        m_pad = m_column;
        return;
    }
    qsizetype to = m_cursor + characterAt(m_text, m_cursor).length;
    while (to < m_text.size()) {
        const Character c = characterAt(m_text, to);
        if (c.codePoint == '\t' || columns::widthOf(c.codePoint) != 0)
            break;
        to += c.length;
    }
    if (to == m_text.size()) {
        eraseInLine(2);
        return;
    }
    // Blanks for the start of the line through the cursor's character,
    // each as wide as what it replaces; tabs are blank already.
    QByteArray blanks;
    qsizetype cursorInBlanks = 0;
    qsizetype column = 0;
    const qsizetype start = lineStart();
    for (qsizetype at = start; at < to;) {
        // Blanks may take fewer bytes than what they replace, such as two spaces for a wide
        // character of three bytes, so the cursor's offset is found again while its column stays.
        if (at == m_cursor)
            cursorInBlanks = blanks.size();
        const Character c = characterAt(m_text, at);
        const qsizetype width = widthAt(c.codePoint, column);
        if (c.codePoint == '\t')
            blanks.append('\t');
        else
            blanks.append(width, ' ');
        column += width;
        at += c.length;
    }
    replace(start, to, blanks, 0);
    m_cursor = start + cursorInBlanks;
}

void CurrentLine::replace(qsizetype from, qsizetype to, const QByteArray &bytes, quint32 style)
{
    m_text.replace(from, to - from, bytes);
    // The runs take the old offsets of the range and the text's new size, so the text changes
    // first.
    m_runs.replace(from, to, bytes.size(), style, m_text.size());
    m_lowestChange = std::min(m_lowestChange, from);
}

void CurrentLine::truncate(qsizetype size)
{
    m_text.truncate(size);
    m_runs.truncate(size);
    m_lowestChange = std::min(m_lowestChange, size);
    m_cursor = std::min(m_cursor, size);
}

} // namespace panetext
