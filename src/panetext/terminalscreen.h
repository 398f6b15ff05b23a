#pragma once

#include "panetext/screenrow.h"
#include "panetext/styleruns.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <deque>
#include <vector>

namespace panetext {

// The last lines of the text as a terminal's screen of kRows rows and
// unlimited columns, with the cursor on it. Lines above the screen are
// never touched again; the screen's top only moves down. While the cursor
// is at the text's end, which is nearly always, characters and line breaks
// are appended as they come, and the lines are not even counted. A line the
// output rewrites is taken out as a row of columns (ScreenRow) and written
// back at the end of the piece, from its first changed column on. A move
// below the last line stands on a row that exists once something is
// written there; erasing the display drops the empty rows below the
// cursor's.
class TerminalScreen
{
public:
    static constexpr qsizetype kRows = 50;

    TerminalScreen(QByteArray &text, StyleRuns &runs) : m_text(text), m_runs(runs) {}

    // The text was set whole: the cursor at its end, in the plain style.
    void reset();
    // A new piece of output begins; lowestChange() starts at the text's end.
    void beginPiece() { m_lowestChange = m_text.size(); }
    // Writes the rows the piece changed back to the text.
    void endPiece();
    // The first offset of the text that the output since beginPiece() wrote
    // or removed other than by appending.
    qsizetype lowestChange() const { return m_lowestChange; }

    // Appends go into room already in the text from offset at on (in the
    // text's own buffer they never outrun the bytes read from it), until
    // endSqueeze() cuts the text where they end.
    void beginSqueeze(qsizetype at) { m_squeeze = true, m_squeezed = at; }
    void endSqueeze();

    // Characters, tabs and line breaks (LF, CR LF): no ESC, BS or lone CR.
    void write(const char *data, qsizetype size)
    {
        if (appending())
            appendAtEnd(data, size);
        else
            writeElsewhere(data, size);
    }
    // Takes effect with what follows it: before an LF it is part of the
    // line break.
    void carriageReturn() { m_returnPending = true; }
    void lineFeed();
    void backspace();
    void tab();
    void reverseIndex();
    void setStyle(quint32 style) { m_style = style; }

    void cursorUp(qsizetype count);
    void cursorDown(qsizetype count);
    void cursorForward(qsizetype count);
    void cursorBackward(qsizetype count);
    void nextLine(qsizetype count);
    void previousLine(qsizetype count);
    void setColumn(qsizetype column);
    // Rows counted from the screen's top.
    void setRow(qsizetype row);
    void setPosition(qsizetype row, qsizetype column);
    void saveCursor();
    void restoreCursor();

    // ESC [ mode K: 0 from the cursor to the end, 1 from the start through
    // the cursor, 2 the whole line; erased cells take style.
    void eraseInLine(int mode, quint32 style);
    // ESC [ mode J, the same over the screen.
    void eraseInDisplay(int mode, quint32 style);
    void eraseCharacters(qsizetype count, quint32 style);
    void deleteCharacters(qsizetype count);
    void insertCharacters(qsizetype count, quint32 style);

    // Whether what comes next is appended: the cursor at the text's end.
    bool appending() const { return m_atEnd && !m_returnPending && m_rows.empty(); }

private:
    void appendAtEnd(const char *data, qsizetype size)
    {
        if (m_squeeze) {
            // Never past what was read: the shown bytes are fewer.
            moveBack(m_text.data() + m_squeezed, data, size);
            m_runs.appended(m_squeezed, m_style);
            m_squeezed += size;
            return;
        }
        const qsizetype at = m_text.size();
        m_text.resize(at + size);
        std::memcpy(m_text.data() + at, data, size_t(size));
        m_runs.appended(at, m_style);
    }
    // Copies [from, from + size) to to, which lies before it; short
    // stretches, the usual ones, a word at a time.
    static void moveBack(char *to, const char *from, qsizetype size)
    {
        if (size > 64) {
            std::memmove(to, from, size_t(size));
            return;
        }
        qsizetype at = 0;
        for (; at + 8 <= size; at += 8) {
            quint64 word;
            std::memcpy(&word, from + at, 8);
            std::memcpy(to + at, &word, 8);
        }
        for (; at < size; ++at)
            to[at] = from[at];
    }
    void writeElsewhere(const char *data, qsizetype size);
    void appendBreak(bool withCarriageReturn);
    // The cursor's row and column made explicit, the lines counted.
    void resolve();
    void countLines();
    void pushStart(qsizetype start);
    qsizetype bottom() const { return m_top + kRows - 1; }
    qsizetype lineStart(qsizetype line) const;
    qsizetype contentEnd(qsizetype line) const;
    ScreenRow *findRow(qsizetype line);
    // The row of line, taken out of the text; lines up to it are made.
    ScreenRow &row(qsizetype line);
    void ensureLine(qsizetype line);
    void emptyRow(qsizetype line, quint32 style);
    void writeCharacters(const char *begin, const char *end);
    void sync();
    // Lines after line go, with the break that ends it.
    void dropLinesAfter(qsizetype line);
    void arrivedOnLastLine();
    void markChanged(qsizetype offset);

    QByteArray &m_text;
    StyleRuns &m_runs;

    // The starts of the last lines: of lines [m_lineCount - size, m_lineCount).
    std::deque<qsizetype> m_starts;
    qsizetype m_lineCount = 1;
    qsizetype m_counted = 0; // bytes whose line breaks are counted
    bool m_linesKnown = false;
    qsizetype m_top = 0;

    bool m_atEnd = true; // the cursor after the text's last character
    qsizetype m_row = 0;
    qsizetype m_column = 0;
    bool m_returnPending = false;
    quint32 m_style = 0;
    bool m_saved = false;
    qsizetype m_savedRow = 0; // from the screen's top
    qsizetype m_savedColumn = 0;

    std::vector<ScreenRow> m_rows;
    qsizetype m_lowestChange = 0;
    bool m_squeeze = false;
    qsizetype m_squeezed = 0;
};

} // namespace panetext
