/*
 * Lays out single lines of the pane's text and maps between byte offsets in the UTF-8 text, UTF-16
 * indexes in a layout and x positions in the content. LineLayouter::slice is the way in: it turns
 * an x range into columns, returns a cached layout if that covers them, and otherwise has layOut
 * build one, with applyStyles adding the colours. The cache is keyed by line number alone, so
 * whoever changes the text has to call clear or forget. setFont has to come before the first
 * slice, since layOut dereferences m_font.
 */
#include "pane/lineslice.h"

#include "panetext/columns.h"
#include "panetext/displaystring.h"
#include "panetext/panetext.h"
#include "codec/utf8.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextOption>
#include <QtMath>

#include <algorithm>

namespace pane {

namespace {

// Lines up to this length are laid out whole, so every glyph sits exactly
// where the font puts it; longer ones only around what is on screen.
constexpr qsizetype kWholeLineBytes = 256;
// Columns laid out beyond each side of the requested range.
constexpr qsizetype kSliceMarginColumns = 32;
// Layouts kept before the cache starts over.
constexpr size_t kMaxCachedSlices = 512;
// A width no line of a layout reaches, so nothing wraps.
constexpr qreal kUnboundedWidth = 1.0e6;

qsizetype unitsBetween(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    return codec::utf8::utf16Units(bytes.constData() + from, bytes.constData() + to);
}

} // namespace

qsizetype LineSlice::offsetAt(const panetext::PaneText &text, int index) const
{
    const QByteArray &bytes = text.bytes();
    // An index inside the padding gives begin, the first byte laid out.
    return codec::utf8::advanceUtf16(bytes.constData(), begin, end, std::max(0, index - padding));
}

int LineSlice::indexAt(const panetext::PaneText &text, qsizetype offset) const
{
    // The layout counts UTF-16 units, the text bytes: with padding 3, an offset just after one
    // three-byte kana at begin gives 3 + 1 = 4.
    return padding + int(unitsBetween(text.bytes(), begin, std::clamp(offset, begin, end)));
}

qreal LineSlice::xOf(const panetext::PaneText &text, qsizetype offset) const
{
    return x + layout.lineAt(0).cursorToX(indexAt(text, offset));
}

qsizetype LineSlice::offsetAtX(const panetext::PaneText &text, qreal contentX) const
{
    const int index = layout.lineAt(0).xToCursor(contentX - x, QTextLine::CursorBetweenCharacters);
    return offsetAt(text, index);
}

void LineLayouter::setFont(const QFont &font)
{
    m_font = std::make_unique<QFont>(font);
    const QFontMetricsF metrics(font);
    // Columns and rows are found by dividing by these two values, so neither may reach zero.
    m_columnWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    m_lineHeight = std::max(1, qCeil(metrics.lineSpacing()));
    clear();
}

void LineLayouter::setColors(const QColor &text, const QColor &background)
{
    m_palette.setColors(text, background);
    // The cached layouts carry formats made from the old colours.
    clear();
}

void LineLayouter::applyStyles(const panetext::PaneText &text, LineSlice &slice) const
{
    const panetext::StyleRuns &runs = text.styleRuns();
    if (runs.count() == 0)
        return;
    QList<QTextLayout::FormatRange> formats;
    // Starts at the run in force where the slice begins rather than at the first run of the text;
    // a negative index becomes 0.
    auto reader = runs.readFrom(std::max<qsizetype>(0, runs.runAt(slice.begin)));
    while (!reader.atEnd()) {
        const panetext::StyleRuns::Run run = reader.run();
        if (run.start >= slice.end)
            break;
        reader.next();
        // A run stores its start but not its end: it reaches to the next run's start, or to the
        // end of the text if it is the last. That is why the reader moves on before the end is
        // computed.
        const qsizetype runEnd = reader.atEnd() ? text.size() : reader.run().start;
        const qsizetype from = std::max(run.start, slice.begin);
        const qsizetype to = std::min(runEnd, slice.end);
        if (from >= to || run.style == panetext::StyleTable::kPlain)
            continue;
        QTextLayout::FormatRange range;
        range.start = slice.indexAt(text, from);
        range.length = slice.indexAt(text, to) - range.start;
        range.format = m_palette.format(text.style(run.style));
        formats.append(range);
    }
    slice.layout.setFormats(formats);
}

std::unique_ptr<LineSlice> LineLayouter::layOut(const panetext::PaneText &text, qsizetype line, qsizetype firstColumn,
                                                qsizetype lastColumn) const
{
    auto slice = std::make_unique<LineSlice>();
    slice->line = line;
    const qsizetype start = text.lineStart(line);
    const qsizetype end = text.lineEnd(line);
    qsizetype startColumn = 0;
    if (end - start <= kWholeLineBytes) {
        slice->wholeLine = true;
        slice->begin = start;
        slice->end = end;
    } else {
        // startColumn is the column belonging to begin; the padding and x below are computed from
        // it, not from firstColumn.
        std::tie(slice->begin, startColumn) = text.offsetAtColumn(line, firstColumn);
        slice->end = text.offsetAtColumn(line, lastColumn).first;
        slice->firstColumn = firstColumn;
        slice->lastColumn = lastColumn;
    }
    // Starting the layout on a multiple of 8 keeps tabs aligned. For startColumn 45 the padding is
    // 5 and x is 40 columns, so the text still begins at column 45 and a tab there reaches 48.
    slice->padding = int(startColumn % panetext::columns::kTabWidth);
    slice->x = qreal(startColumn - slice->padding) * m_columnWidth;

    const QString shown = QString(slice->padding, QLatin1Char(' '))
        + panetext::displayString(text.bytes().constData() + slice->begin, slice->end - slice->begin);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(m_columnWidth * panetext::columns::kTabWidth);
    slice->layout.setText(shown);
    slice->layout.setFont(*m_font);
    slice->layout.setTextOption(option);
    slice->layout.setCacheEnabled(true);
    applyStyles(text, *slice);
    slice->layout.beginLayout();
    QTextLine textLine = slice->layout.createLine();
    textLine.setLineWidth(kUnboundedWidth);
    textLine.setPosition(QPointF(0, 0));
    slice->layout.endLayout();
    return slice;
}

// The returned reference belongs to the cache: it holds until a later call lays out another slice,
// clears the cache or forgets the line, so use it before asking for the next one.
const LineSlice &LineLayouter::slice(const panetext::PaneText &text, qsizetype line, qreal fromX, qreal toX)
{
    const qsizetype firstColumn = qFloor(std::max<qreal>(0, fromX) / m_columnWidth);
    const qsizetype lastColumn = qCeil(std::max<qreal>(0, toX) / m_columnWidth);
    auto found = m_slices.find(line);
    if (found != m_slices.end()) {
        const LineSlice &cached = *found->second;
        if (cached.wholeLine || (cached.firstColumn <= firstColumn && lastColumn <= cached.lastColumn))
            return cached;
    }
    if (m_slices.size() >= kMaxCachedSlices)
        m_slices.clear();
    // The margin lets short scrolls reuse the layout: a request for columns 100 to 200 lays out 68
    // to 232, which serves until the view leaves that range. A narrower slice of the same line is
    // replaced.
    auto laidOut = layOut(text, line, std::max<qsizetype>(0, firstColumn - kSliceMarginColumns),
                          lastColumn + kSliceMarginColumns);
    LineSlice &slot = *(m_slices[line] = std::move(laidOut));
    return slot;
}

const LineSlice &LineLayouter::sliceAround(const panetext::PaneText &text, qsizetype line, qsizetype offset, qreal room)
{
    // A line this short is laid out whole whatever the range, so its column need not be worked
    // out.
    if (text.lineEnd(line) - text.lineStart(line) <= kWholeLineBytes)
        return slice(text, line, 0, 0);
    const qreal x = qreal(text.columnAt(line, offset)) * m_columnWidth;
    return slice(text, line, x - room, x + room);
}

} // namespace pane
