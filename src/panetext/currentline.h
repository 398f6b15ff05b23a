#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace panetext {

class StyleRuns;

// The line a terminal's cursor is on, as output rewrites it, kept at the end
// of the text: characters overwrite from the cursor, a carriage return goes
// back to the line's start, a backspace back one character, and erase in
// line clears. Lines ended by LF are never touched again. While the cursor
// is at the end, which is nearly always, characters are appended as they
// come. Erased cells past the last character are not stored: the cursor
// stands that many columns beyond the end until something is written there.
class CurrentLine
{
public:
    CurrentLine(QByteArray &text, StyleRuns &runs) : m_text(text), m_runs(runs) {}

    // The text was set whole: the cursor at its end, in the plain style.
    void reset();
    // A new piece of output begins; lowestChange() starts at the text's end.
    void beginPiece() { m_lowestChange = m_text.size(); }
    // The first offset of the text that the output since beginPiece() wrote
    // or removed other than by appending.
    qsizetype lowestChange() const { return m_lowestChange; }

    // Whether what comes next is appended: the cursor at the text's end and
    // no carriage return waiting.
    bool atTextEnd() const { return atEnd() && !m_returnPending; }
    // Characters and line breaks were appended to the text past the cursor.
    void appendedAtEnd()
    {
        m_cursor = m_text.size();
        m_lineStartKnown = false;
        m_columnKnown = false;
    }

    // Characters, tabs and line breaks (LF, CR LF): no ESC, BS or lone CR.
    void write(const char *data, qsizetype size);
    // Takes effect with what follows it: before an LF it is part of the
    // line break.
    void carriageReturn() { m_returnPending = true; }
    void backspace();
    // ESC [ mode K: 0 from the cursor to the end, 1 from the start through
    // the cursor, 2 the whole line.
    void eraseInLine(int mode);
    void setStyle(quint32 style) { m_style = style; }

private:
    bool atEnd() const { return m_cursor == m_text.size() && m_pad == 0; }
    void returnToStart();
    qsizetype lineStart();
    void appendAtEnd(const char *data, qsizetype size);
    void lineBreak(bool withCarriageReturn);
    void overwrite(const char *begin, const char *end);
    void overwriteCharacters(const char *begin, const char *end);
    void tab();
    void fillPad();
    void ensureColumn();
    void replace(qsizetype from, qsizetype to, const QByteArray &bytes, quint32 style);
    void truncate(qsizetype size);

    QByteArray &m_text;
    StyleRuns &m_runs;
    qsizetype m_lineStart = 0; // at or before the line's start until known
    bool m_lineStartKnown = true;
    qsizetype m_cursor = 0;
    qsizetype m_pad = 0; // erased columns between the end and the cursor
    qsizetype m_column = 0; // the cursor's, when m_columnKnown
    bool m_columnKnown = true;
    bool m_returnPending = false;
    quint32 m_style = 0;
    qsizetype m_lowestChange = 0;
};

} // namespace panetext
