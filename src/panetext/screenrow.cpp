/*
 * Holds one line of the text as cells, one per column, so that output can overwrite, erase and
 * shift characters in it. read() builds the cells from the line's bytes and emptied() starts a
 * blank row; edits change the cells only, and render() writes them out. Each edit first calls
 * touch(), which keeps the lowest column that differs from the text and its byte offset, measured
 * on the cells as they were. render() appends from that column on, so the text must then end at
 * that offset. Wide characters and tabs have a lead cell followed by tails, which stand for no
 * bytes.
 */
#include "panetext/screenrow.h"

#include "panetext/columns.h"
#include "panetext/styleruns.h"
#include "codec/utf8.h"

#include <algorithm>

namespace panetext {

namespace {

// Has to agree with appendUtf8(), as touch() computes offsets from these lengths and render()
// writes the bytes.
int utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

void appendUtf8(QByteArray &out, char32_t c)
{
    char bytes[4];
    int n = 0;
    if (c < 0x80) {
        bytes[n++] = char(c);
    } else if (c < 0x800) {
        bytes[n++] = char(0xC0 | (c >> 6));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC.
        bytes[n++] = char(0xE0 | (c >> 12));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = char(0xF0 | (c >> 18));
        bytes[n++] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    }
    out.append(bytes, n);
}

} // namespace

ScreenRow ScreenRow::read(qsizetype line, const char *begin, const char *end, qsizetype start, const StyleRuns &runs)
{
    ScreenRow row(line);
    row.m_cells.reserve(size_t(end - begin));
    // A negative index means that no run covers start; style 0 then holds until the first run
    // begins.
    const qsizetype first = runs.runAt(start);
    StyleRuns::Reader reader = runs.readFrom(std::max<qsizetype>(first, 0));
    quint32 style = first >= 0 ? reader.run().style : 0;
    if (first >= 0)
        reader.next();
    qsizetype column = 0;
    bool dropped = false;
    for (const char *p = begin; p < end;) {
        const qsizetype offset = start + (p - begin);
        // More than one run may have to be passed; the last one that starts at or before this
        // character gives its style.
        while (!reader.atEnd() && reader.run().start <= offset) {
            style = reader.run().style;
            reader.next();
        }
        char32_t c;
        const int length = codec::utf8::decode(p, end, &c);
        if (c == '\t') {
            // The tab keeps its own cell, and tails fill the columns up to the stop, so that cell
            // index and column stay the same.
            const qsizetype stop = columns::nextTabStop(column);
            row.m_cells.push_back({'\t', style});
            for (qsizetype i = column + 1; i < stop; ++i)
                row.m_cells.push_back({kTabTail, style});
            column = stop;
        } else {
            const int width = columns::widthOf(c);
            if (width == 0) {
                // One that goes with nothing leaves the row, which the text
                // then takes whole.
                dropped = !row.addMark(column, p, length) || dropped;
            } else {
                row.m_cells.push_back({c == ' ' ? kEmpty : quint32(c), style});
                if (width == 2)
                    row.m_cells.push_back({kWideTail, style});
                // One cell was pushed even for a width below 1, so the column moves by at least
                // one.
                column += std::max(width, 1);
            }
        }
        p += length;
    }
    // Set after the loop, because addMark() touches the row while it is being built. The cells
    // match the text unless a mark was left out; then the row is rewritten from column 0.
    row.m_dirtyFrom = dropped ? 0 : kClean;
    row.m_dirtyOffset = 0;
    row.m_renderedCells = row.extent();
    row.m_renderedBytes = end - begin;
    row.m_blankPrefix = 0;
    return row;
}

// A row without cells that stands for size bytes of the text. Being dirty from column 0, it
// replaces all of them at the next render().
ScreenRow ScreenRow::emptied(qsizetype line, qsizetype size)
{
    ScreenRow row(line);
    row.m_renderedBytes = size;
    row.m_renderedCells = 0;
    row.m_dirtyFrom = 0;
    row.m_dirtyOffset = 0;
    return row;
}

qsizetype ScreenRow::bytesOf(const Cell &cell) const
{
    // The flag is tested first: with it set, the other bits are an index into m_clusters and not a
    // character.
    if (cell.code & kCluster)
        return m_clusters[cell.code & ~kCluster].size();
    if (isTail(cell.code))
        return 0;
    if (cell.code == kEmpty)
        return 1;
    return utf8Length(cell.code);
}

// Must run before the cells change, since it sums the bytes of the old ones. The offset is counted
// from the line's start or back from a known point, either the end of what was rendered or the
// earlier dirty column. In a clean row "abcdef", column 4 is reached by taking 2 bytes off 6,
// column 1 by counting 1 from the start.
void ScreenRow::touch(qsizetype column)
{
    if (column >= m_dirtyFrom)
        return;
    qsizetype from = m_renderedCells;
    qsizetype offset = m_renderedBytes;
    if (m_dirtyFrom != kClean) {
        from = m_dirtyFrom;
        offset = m_dirtyOffset;
    }
    if (column >= from) {
        // Past what the text shows: it changes from its end.
        m_dirtyFrom = from;
        m_dirtyOffset = offset;
        return;
    }
    // From whichever known point is nearer; the columns between are as
    // the text has them.
    if (column < from - column) {
        offset = 0;
        for (qsizetype i = 0; i < column; ++i)
            offset += bytesOf(m_cells[size_t(i)]);
    } else {
        for (qsizetype i = column; i < from; ++i)
            offset -= bytesOf(m_cells[size_t(i)]);
    }
    m_dirtyFrom = column;
    m_dirtyOffset = offset;
}

qsizetype ScreenRow::leadOf(qsizetype column) const
{
    while (column > 0 && column < extent() && isTail(m_cells[size_t(column)].code))
        --column;
    return column;
}

void ScreenRow::breakAt(qsizetype column)
{
    // Only a cut between a lead and its tail does harm. For a wide character on columns 4 and 5, a
    // break at 5 turns both into spaces in its style, and a break at 4 leaves it whole.
    if (column <= 0 || column >= extent() || !isTail(m_cells[size_t(column)].code))
        return;
    const qsizetype lead = leadOf(column);
    const quint32 style = m_cells[size_t(lead)].style;
    m_cells[size_t(lead)] = {kEmpty, style};
    for (qsizetype i = lead + 1; i < extent() && isTail(m_cells[size_t(i)].code); ++i)
        m_cells[size_t(i)] = {kEmpty, style};
}

void ScreenRow::fill(qsizetype to)
{
    if (extent() < to)
        m_cells.resize(size_t(to), Cell{kEmpty, 0});
}

void ScreenRow::trim()
{
    // Blanks with a style stay, as their colours may show; only plain ones at the end go.
    while (!m_cells.empty() && m_cells.back().code == kEmpty && m_cells.back().style == 0)
        m_cells.pop_back();
    const qsizetype size = extent();
    if (m_dirtyFrom != kClean && size < m_dirtyFrom) {
        // The columns between were spaces in the text, a byte each.
        m_dirtyOffset -= m_dirtyFrom - size;
        m_dirtyFrom = size;
    }
    m_blankPrefix = std::min(m_blankPrefix, size);
}

void ScreenRow::put(qsizetype column, char32_t c, int width, quint32 style)
{
    // Starts at the lead, because breakAt() may blank a character that begins before column.
    touch(column < extent() ? leadOf(column) : column);
    m_blankPrefix = std::min(m_blankPrefix, column);
    breakAt(column);
    // Cuts a character that reaches beyond the new one. A narrow character put at column 4 over a
    // wide one on 4 and 5 leaves a space at 5.
    breakAt(column + width);
    fill(column + width);
    m_cells[size_t(column)] = {c == ' ' ? kEmpty : quint32(c), style};
    if (width == 2)
        m_cells[size_t(column + 1)] = {kWideTail, style};
}

// Joins a zero-width character to the one before column. Returns false, with the row unchanged,
// when there is none to join: at column 0 or after a tab.
bool ScreenRow::addMark(qsizetype column, const char *bytes, qsizetype size)
{
    if (column <= 0)
        return false;
    // In an empty row this gives -1; the test of column against extent() below then keeps the
    // index from being used.
    const qsizetype lead = leadOf(std::min(column, extent()) - 1);
    if (column <= extent() && (m_cells[size_t(lead)].code == '\t' || m_cells[size_t(lead)].code == kTabTail))
        return false;
    if (column > extent()) {
        // On the blank before the cursor.
        touch(extent());
        fill(column);
    }
    // The reference stays good through touch(), which does not resize m_cells. touch() also has to
    // come before the cluster grows, as it reads the cluster's old size.
    Cell &cell = m_cells[size_t(leadOf(column - 1))];
    touch(leadOf(column - 1));
    m_blankPrefix = std::min(m_blankPrefix, leadOf(column - 1));
    if (cell.code & kCluster) {
        m_clusters[cell.code & ~kCluster].append(bytes, size);
        return true;
    }
    QByteArray cluster;
    if (cell.code == kEmpty)
        cluster.append(' ');
    else
        appendUtf8(cluster, cell.code);
    cluster.append(bytes, size);
    // From here on the base character is stored only in the cluster, ahead of its marks: "e" with
    // U+0301 is the three bytes 65 CC 81.
    cell.code = kCluster | quint32(m_clusters.size());
    m_clusters.push_back(std::move(cluster));
    return true;
}

void ScreenRow::tab(qsizetype column, qsizetype stop, quint32 style)
{
    // A tab changes nothing over cells that are there already. With stop 8 and column 3, a row of
    // 3 cells gets the tab at 3 and tails at 4 to 7, a row of 6 gets it at 6, and a row of 8 or
    // more stays as it is.
    const qsizetype from = std::max(column, extent());
    if (from >= stop)
        return;
    touch(extent());
    fill(from);
    m_cells.push_back({'\t', style});
    m_cells.resize(size_t(stop), Cell{kTabTail, style});
}

void ScreenRow::erase(qsizetype from, qsizetype to, quint32 style)
{
    to = std::min(to, extent());
    // Erasing again in the same style skips the prefix already blanked: with m_blankPrefix at 10,
    // erasing 0 to 12 starts at 10, and the text before it need not be rendered again.
    if (style == m_blankStyle && from <= m_blankPrefix)
        from = std::max(from, m_blankPrefix);
    if (from >= to)
        return;
    const bool plain = style == 0;
    if (plain && to == extent()) {
        // Nothing after them: the cells go.
        touch(leadOf(from));
        breakAt(from);
        m_cells.resize(size_t(from));
        trim();
        return;
    }
    touch(leadOf(from));
    breakAt(from);
    breakAt(to);
    for (qsizetype i = from; i < to; ++i) {
        Cell &cell = m_cells[size_t(i)];
        // A plain erase leaves a whole tab in place, so the text keeps its tab there; one cut by
        // either edge has become spaces above.
        if (plain && (cell.code == '\t' || cell.code == kTabTail))
            continue;
        cell = {kEmpty, style};
    }
    // The prefix grows only if this range joins it in the same style; a range from column 0 starts
    // it anew in its own.
    if (from <= m_blankPrefix && (style == m_blankStyle || from == 0)) {
        m_blankPrefix = to;
        m_blankStyle = style;
    }
    trim();
}

void ScreenRow::deleteCells(qsizetype column, qsizetype count)
{
    if (column >= extent())
        return;
    touch(leadOf(column));
    m_blankPrefix = std::min(m_blankPrefix, column);
    // Both edges are broken before the cells go, so that half of a wide character is not left on
    // either side.
    const qsizetype to = std::min(extent(), column + count);
    breakAt(column);
    breakAt(to);
    m_cells.erase(m_cells.begin() + column, m_cells.begin() + to);
    fixTabs(column);
    trim();
}

void ScreenRow::insertCells(qsizetype column, qsizetype count, quint32 style, qsizetype margin)
{
    if (column >= extent())
        return;
    touch(leadOf(column));
    m_blankPrefix = std::min(m_blankPrefix, column);
    breakAt(column);
    // Cells already past the margin widen it, so the row does not get shorter. With 6 cells,
    // column 2, count 10 and margin 8, count becomes 6; the row grows to 12 cells and is cut to 8,
    // and the cells from column 2 on are lost.
    margin = std::max(margin, extent());
    count = std::min(count, margin - column);
    m_cells.insert(m_cells.begin() + column, size_t(count), Cell{kEmpty, style});
    if (extent() > margin) {
        // Past the margin the cells go, as past a terminal's right edge.
        breakAt(margin);
        m_cells.resize(size_t(margin));
    }
    // The inserted blanks hold no tabs, so the check begins with the cells that moved.
    fixTabs(column + count);
    trim();
}

// Turns tabs whose gap no longer fits into spaces, which keeps the columns after them in place. A
// tab at 3 with tails up to 7 that moves to 4 now ends at 9; if the next stop is 8, its five cells
// become spaces.
void ScreenRow::fixTabs(qsizetype from)
{
    for (qsizetype i = from; i < extent();) {
        Cell &cell = m_cells[size_t(i)];
        if (cell.code == kTabTail) {
            // A gap cut from its tab.
            cell.code = kEmpty;
            ++i;
            continue;
        }
        if (cell.code != '\t') {
            ++i;
            continue;
        }
        // Rendered as a tab, the cells would be read back as reaching the next stop, so the gap
        // has to end exactly there.
        const qsizetype stop = columns::nextTabStop(i);
        qsizetype end = i + 1;
        while (end < extent() && m_cells[size_t(end)].code == kTabTail)
            ++end;
        if (end != stop) {
            for (qsizetype j = i; j < end; ++j)
                m_cells[size_t(j)].code = kEmpty;
        }
        i = end;
    }
}

void ScreenRow::render(QByteArray &text, StyleRuns &runs)
{
    if (m_dirtyFrom == kClean)
        return;
    qsizetype written = m_dirtyOffset;
    for (qsizetype i = m_dirtyFrom; i < extent(); ++i) {
        const Cell &cell = m_cells[size_t(i)];
        if (isTail(cell.code))
            continue;
        const qsizetype at = text.size();
        if (cell.code & kCluster)
            text.append(m_clusters[cell.code & ~kCluster]);
        else if (cell.code == kEmpty)
            text.append(' ');
        else
            appendUtf8(text, cell.code);
        runs.appended(at, cell.style);
        written += text.size() - at;
    }
    // The cells and the text now agree; the next touch() measures from these counts.
    m_renderedCells = extent();
    m_renderedBytes = written;
    m_dirtyFrom = kClean;
    // Marks of characters long overwritten are let go now and then.
    if (m_clusters.size() > 64 && m_clusters.size() > m_cells.size()) {
        // Each cluster belongs to one cell, so it can be moved out; the cells are renumbered in
        // column order, and clusters that no cell refers to are freed with the old list.
        std::vector<QByteArray> kept;
        for (Cell &cell : m_cells) {
            if (cell.code & kCluster) {
                kept.push_back(std::move(m_clusters[cell.code & ~kCluster]));
                cell.code = kCluster | quint32(kept.size() - 1);
            }
        }
        m_clusters.swap(kept);
    }
}

} // namespace panetext
