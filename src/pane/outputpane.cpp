/*
 * Shows UTF-8 text in a scroll area whose vertical bar counts lines and whose horizontal bar
 * counts pixels. Places in the text are byte offsets; the layouter's slices turn them into x
 * positions and back for painting, hit testing and scrolling. A whole new text goes through
 * replaceText, which deals with what belongs to the old one before the swap and then resets the
 * layouts, the view and the exit label. The scroll ranges come from the text, the font and the
 * viewport's size, so updateScrollRanges has to follow a change of any of these.
 */
#include "pane/outputpane.h"

#include "forms/fonts.h"
#include "pane/exitstatuslabel.h"
#include "pane/outputpaneaccessible.h"
#include "pane/panefindfield.h"
#include "codec/codepage.h"
#include "platform/background.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>

#include <limits>
#include <memory>

namespace pane {

OutputPane::OutputPane(QWidget *parent) : QAbstractScrollArea(parent)
{
    installOutputPaneAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setFont(forms::OutputPaneFont());
    m_layouter.setFont(font());
    updateStyleColors();
    m_exitStatus = new ExitStatusLabel(this);
    setUpScrolling();
}

// The layouter holds its own copy of the colours, so they are handed over again whenever the
// palette changes.
void OutputPane::updateStyleColors()
{
    m_layouter.setColors(palette().text().color(), palette().base().color());
}

void OutputPane::setUpScrolling()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Scrolling away from the last line stops following it; scrolling back resumes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_followsTail = value >= verticalScrollBar()->maximum(); });
    updateScrollRanges();
}

void OutputPane::setText(const QString &text)
{
    m_starting.reset();
    replaceText(text.toUtf8(), {});
}

void OutputPane::setOutput(QByteArray utf8, const screen::OutputEnd &end, QByteArrayView notices)
{
    replaceText(std::move(utf8), end, notices);
    keepLiveOutput(end);
    // Emitted last, so that a listener finds the new text and the exit label already in place.
    Q_EMIT commandEnded(end);
}

void OutputPane::replaceText(QByteArray utf8, const screen::OutputEnd &end, QByteArrayView notices)
{
    const bool tellScreenReader = QAccessible::isActive();
    // The update event needs the whole old text, which is gone after the swap; the copy is made
    // only while accessibility is active, as it costs time for a large text.
    const QString oldText = tellScreenReader ? m_text.text() : QString();
    releasePrimarySelection();
    if (m_findField)
        m_findField->textReplaced();
    setAsideLiveText();
    releaseText();
    m_text.setUtf8(codec::toValidUtf8(std::move(utf8)));
    // Taken before the notices are appended, so it marks where the command's own output stops.
    const qsizetype outputEnd = m_text.size();
    if (!notices.isEmpty())
        m_text.appendPlain(notices);
    // Layouts are kept by line number, so the old text's would otherwise be shown for the new
    // lines.
    m_layouter.clear();
    showFromTheTop();
    showExitStatus(end, outputEnd);
    if (tellScreenReader) {
        QAccessibleTextUpdateEvent update(this, 0, oldText, m_text.text());
        QAccessible::updateAccessibility(&update);
    }
}

// Freeing a large text (a runaway's budget, say) takes tens of milliseconds:
// it is handed to a thread of its own, and the pane goes on with an empty one.
void OutputPane::releaseText()
{
    // A smaller text stays in m_text until setUtf8 replaces it.
    if (m_text.size() < kFreedInBackgroundFrom)
        return;
    auto dropped = std::make_shared<panetext::DroppedText>();
    m_text.clearInto(*dropped);
    platform::FreeInBackground([dropped = std::move(dropped)]() mutable {
        // The pages are given back while the buffer still exists; the reset then lets go of it.
        platform::ReturnPages(dropped->bytes.constData(), dropped->bytes.size());
        dropped.reset();
    });
}

void OutputPane::showFromTheTop()
{
    m_caret = m_anchor = 0;
    m_preferredX = -1;
    updateScrollRanges();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // Set after the scroll bars: a move to 0 runs the valueChanged handler, which would turn
    // following on for a text that fits the view, where the maximum is 0 too.
    m_followsTail = false;
    viewport()->update();
}

void OutputPane::clear()
{
    setText(QString());
}

QString OutputPane::text() const
{
    return m_text.text();
}

QByteArray OutputPane::utf8() const
{
    return m_text.bytes();
}

QString OutputPane::selectedText() const
{
    return m_text.textBetween(selectionStart(), selectionEnd());
}

qsizetype OutputPane::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

int OutputPane::visibleLineCount() const
{
    // Only whole lines count, 100 pixels at 16 a line giving 6, but at least one, so that paging
    // always moves.
    return std::max(1, viewport()->height() / m_layouter.lineHeight());
}

void OutputPane::updateScrollRanges()
{
    const int lines = visibleLineCount();
    const int lineHeight = m_layouter.lineHeight();
    // The room below the text is rounded up to whole lines: 20 pixels at 16 a line make 2. With
    // 100 lines of text and 30 visible, the last top line is then 100 + 2 - 30 = 72.
    const qsizetype roomLines = (m_roomBelowText + lineHeight - 1) / lineHeight;
    const qsizetype lastTop = std::max<qsizetype>(0, m_text.lineCount() + roomLines - lines);
    QScrollBar *vertical = verticalScrollBar();
    // A growing range leaves the value alone, and m_followsTail with it; a range that shrinks
    // below the value moves it and so runs the valueChanged handler.
    vertical->setRange(0, int(std::min<qsizetype>(lastTop, std::numeric_limits<int>::max())));
    vertical->setPageStep(lines);
    vertical->setSingleStep(1);

    // One column more than the widest line leaves room for the caret at its end.
    const qreal contentWidth = qreal(m_text.widestColumns() + 1) * m_layouter.columnWidth();
    const qreal overflow = std::max<qreal>(0, contentWidth - viewport()->width());
    QScrollBar *horizontal = horizontalScrollBar();
    // Stopping at half the int limit leaves room for sums such as value plus width, which
    // ensureVisible forms in int.
    horizontal->setRange(0, int(std::min<qreal>(qCeil(overflow), std::numeric_limits<int>::max() / 2)));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, qRound(m_layouter.columnWidth())));
}

// The reference points into the layouter's cache and holds only until that line's layout is
// dropped.
const LineSlice &OutputPane::visibleSlice(qsizetype line)
{
    const qreal left = horizontalScrollBar()->value();
    return m_layouter.slice(m_text, line, left, left + viewport()->width());
}

void OutputPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    painter.setPen(palette().text().color());
    const int lineHeight = m_layouter.lineHeight();
    const qsizetype first = firstVisibleLine() + event->rect().top() / lineHeight;
    const qsizetype last = std::min(m_text.lineCount() - 1, firstVisibleLine() + event->rect().bottom() / lineHeight);
    for (qsizetype line = first; line <= last; ++line)
        paintLine(painter, line, qreal((line - firstVisibleLine()) * lineHeight));
}

void OutputPane::paintLine(QPainter &painter, qsizetype line, qreal y)
{
    const LineSlice &slice = visibleSlice(line);
    const QPointF origin(slice.x - horizontalScrollBar()->value(), y);
    QList<QTextLayout::FormatRange> selections;
    // Added ahead of the selection, which is thus drawn later and stays visible where the two
    // overlap.
    addFindHighlights(selections, slice, line);
    const qsizetype lineEnd = m_text.lineEnd(line);
    if (hasSelection() && selectionStart() < slice.end && selectionEnd() > slice.begin) {
        QTextLayout::FormatRange range;
        // indexAt clamps to the slice, so a selection reaching in from other lines or from outside
        // the laid-out part is cut to what this slice holds.
        range.start = slice.indexAt(m_text, selectionStart());
        range.length = slice.indexAt(m_text, selectionEnd()) - range.start;
        range.format.setBackground(palette().highlight());
        range.format.setForeground(palette().highlightedText());
        selections.append(range);
    }
    slice.layout.draw(&painter, origin, selections);
    // A selected line break shows as a selected blank after the line.
    const bool breakSelected = line + 1 < m_text.lineCount() && hasSelection()
        && selectionStart() <= lineEnd && selectionEnd() > lineEnd;
    // The slice of a long line may stop before the line's end; the blank belongs to the end and is
    // left out then.
    if (breakSelected && slice.end == lineEnd) {
        const qreal x = slice.xOf(m_text, lineEnd) - horizontalScrollBar()->value();
        painter.fillRect(QRectF(x, y, m_layouter.columnWidth(), m_layouter.lineHeight()), palette().highlight());
    }
    // The slice's end counts as well, because the caret may stand after the last character.
    if (m_caretShown && m_text.lineAt(m_caret) == line && m_caret >= slice.begin && m_caret <= slice.end)
        slice.layout.drawCursor(&painter, origin, slice.indexAt(m_text, m_caret), 1);
}

QRect OutputPane::characterRect(qsizetype offset)
{
    const qsizetype line = m_text.lineAt(offset);
    // Laid out around the offset and not around the view, since the character asked for may be
    // scrolled out of sight.
    const LineSlice &slice = m_layouter.sliceAround(m_text, line, offset, viewport()->width());
    const qreal left = slice.xOf(m_text, offset);
    const qreal right = offset < m_text.lineEnd(line) ? slice.xOf(m_text, m_text.nextPosition(offset))
                                                      : left + m_layouter.columnWidth();
    const int top = int((line - firstVisibleLine()) * m_layouter.lineHeight());
    // The width is at least 1, also where the next position does not lie further right, as in
    // right-to-left text.
    return QRectF(left - horizontalScrollBar()->value(), top, std::max<qreal>(1, right - left),
                  m_layouter.lineHeight())
        .toAlignedRect();
}

qsizetype OutputPane::positionAt(const QPointF &viewportPoint)
{
    // Rounded down, not towards zero: y = -5 at 16 pixels a line is row -1, so a point above the
    // view reaches the line before the first visible one.
    const qsizetype row = qFloor(viewportPoint.y() / m_layouter.lineHeight());
    const qsizetype line = std::clamp<qsizetype>(firstVisibleLine() + row, 0, m_text.lineCount() - 1);
    // Kept within the viewport's width, because the visible slice is only sure to cover that
    // range.
    const qreal x = std::clamp<qreal>(viewportPoint.x(), 0, viewport()->width()) + horizontalScrollBar()->value();
    return visibleSlice(line).offsetAtX(m_text, x);
}

void OutputPane::ensureVisible(qsizetype offset)
{
    const qsizetype line = m_text.lineAt(offset);
    QScrollBar *vertical = verticalScrollBar();
    if (line < vertical->value())
        vertical->setValue(int(line));
    else if (line >= vertical->value() + visibleLineCount())
        vertical->setValue(int(line - visibleLineCount() + 1));

    const int width = viewport()->width();
    const qreal x = m_layouter.sliceAround(m_text, line, offset, width).xOf(m_text, offset);
    QScrollBar *horizontal = horizontalScrollBar();
    // The caret keeps a column's distance from either edge, except on the left when the view is
    // already at 0. With a width of 900, an x of 2000 beyond the right edge scrolls to 1400, which
    // puts it 600 pixels into the view.
    const qreal margin = m_layouter.columnWidth();
    // Jump a third of the width at a time, as edit boxes do, so the text
    // does not crawl a column at a time.
    if (x < horizontal->value() + (horizontal->value() > 0 ? margin : 0))
        horizontal->setValue(qFloor(x - width / 3.0));
    else if (x > horizontal->value() + width - margin)
        horizontal->setValue(qCeil(x - width * 2.0 / 3.0));
}

void OutputPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
    if (m_findField)
        m_findField->place();
    placeExitStatus();
}

void OutputPane::scrollContentsBy(int, int)
{
    // The vertical bar moves in lines, so the deltas are no pixel distances to shift by; the whole
    // view is repainted.
    viewport()->update();
}

void OutputPane::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The layouter takes the font first, as the ranges are computed from its line height and
        // column width.
        m_layouter.setFont(font());
        updateScrollRanges();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange) {
        updateStyleColors();
        viewport()->update();
    }
}

bool OutputPane::event(QEvent *event)
{
    // Copy and Select All reach the pane even where the window has a shortcut
    // on the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the keys as an ordinary key press instead of
        // triggering the shortcut.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)
            || key->matches(QKeySequence::Find))
            event->accept();
    }
    return QAbstractScrollArea::event(event);
}

} // namespace pane
