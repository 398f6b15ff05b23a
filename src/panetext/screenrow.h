#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <limits>
#include <vector>

namespace panetext {

class StyleRuns;

// One line of the screen as a row of columns, taken out of the text while
// output rewrites it. A cell holds a character (with its combining marks),
// the second column of a wide character, or a column of a tab's gap; an
// empty cell shows as a space, and a space is an empty cell: a terminal
// shows them alike, and a row read back from the text is the row written. A narrow character written over half of a
// wide character or into a tab's gap breaks it, as in a terminal: its other
// columns become spaces. The row knows which of its columns changed since it
// was last written to the text, and the byte offset of the first of them,
// so writing it back costs what changed.
class ScreenRow
{
public:
    static constexpr quint32 kEmpty = 0x110000;
    static constexpr quint32 kWideTail = 0x110001;
    static constexpr quint32 kTabTail = 0x110002;
    static constexpr quint32 kCluster = 0x80000000; // | index into clusters
    static constexpr qsizetype kClean = std::numeric_limits<qsizetype>::max();

    struct Cell
    {
        quint32 code;
        quint32 style;
    };

    explicit ScreenRow(qsizetype line = 0) : m_line(line) {}
    // The row of the text's bytes [begin, end), whose first byte is at
    // offset start, in the styles of runs.
    static ScreenRow read(qsizetype line, const char *begin, const char *end, qsizetype start, const StyleRuns &runs);
    // A row whose bytes (size of them) are all erased.
    static ScreenRow emptied(qsizetype line, qsizetype size);

    qsizetype line() const { return m_line; }
    // Columns up to the last cell that shows something.
    qsizetype extent() const { return qsizetype(m_cells.size()); }
    bool dirty() const { return m_dirtyFrom != kClean; }
    // The bytes of the row in the text before its changes are written.
    qsizetype renderedBytes() const { return m_renderedBytes; }
    // The offset in the row's old bytes from which the text changes.
    qsizetype dirtyOffset() const { return m_dirtyOffset; }

    // A character of width 1 or 2 at column.
    void put(qsizetype column, char32_t c, int width, quint32 style);
    // A combining mark, added to the character before column; false when
    // there is none it can go with (at the start, after a tab), and it is
    // dropped, as a terminal drops it.
    bool addMark(qsizetype column, const char *bytes, qsizetype size);
    // A tab from column to stop: past the row's end it is kept as a tab.
    void tab(qsizetype column, qsizetype stop, quint32 style);
    // Columns [from, to) blank in style; in the plain style a tab's gap is
    // blank already and stays.
    void erase(qsizetype from, qsizetype to, quint32 style);
    void deleteCells(qsizetype column, qsizetype count);
    // Blank cells in style at column; those pushed past margin, or past the
    // row's extent if it is wider, go.
    void insertCells(qsizetype column, qsizetype count, quint32 style, qsizetype margin);

    // Appends the changed columns to the text, which ends where they begin.
    void render(QByteArray &text, StyleRuns &runs);

private:
    static bool isTail(quint32 code) { return code == kWideTail || code == kTabTail; }
    qsizetype bytesOf(const Cell &cell) const;
    // Before columns from column on change.
    void touch(qsizetype column);
    qsizetype leadOf(qsizetype column) const;
    // The character covering column, if column is not its first: its other
    // columns become empty.
    void breakAt(qsizetype column);
    void trim();
    // A tab moved by a shift no longer fits its stop: it becomes spaces.
    void fixTabs(qsizetype from);
    void fill(qsizetype to);

    qsizetype m_line;
    std::vector<Cell> m_cells;
    std::vector<QByteArray> m_clusters;
    qsizetype m_renderedCells = 0;
    qsizetype m_renderedBytes = 0;
    qsizetype m_dirtyFrom = kClean;
    qsizetype m_dirtyOffset = 0;
    // Columns [0, m_blankPrefix) are blank in m_blankStyle (or a tab's gap),
    // so erasing them again costs nothing.
    qsizetype m_blankPrefix = 0;
    quint32 m_blankStyle = 0;
};

} // namespace panetext
