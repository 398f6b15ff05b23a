// Caret, selection, keyboard, mouse and clipboard of the output pane.
#include "pane/outputpane.h"

#include "panetext/selectionmimedata.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>

namespace pane {

namespace {

// How often the selection grows while the mouse is held past an edge.
constexpr int kAutoScrollInterval = 50;

// The command box's own words for an item of its edit menu, so both menus
// read alike; Japanese where the toolkit's translations are missing.
QString editMenuText(const char *english, const QString &japanese)
{
    // translate() hands back the English source where it finds no translation, so an unchanged
    // result selects the Japanese text.
    const QString translated = QCoreApplication::translate("QLineEdit", english);
    return translated == QLatin1String(english) ? japanese : translated;
}

} // namespace

void OutputPane::setSelection(qsizetype anchor, qsizetype caret)
{
    const qsizetype oldCaret = m_caret;
    const qsizetype oldAnchor = m_anchor;
    m_anchor = m_text.snap(anchor);
    m_caret = m_text.snap(caret);
    m_preferredX = -1;
    caretMoved(oldCaret, oldAnchor);
}

void OutputPane::selectAll()
{
    setSelection(0, m_text.size());
    offerPrimarySelection();
}

// The clipboard takes ownership of the new object. Without a selection it keeps what it held.
void OutputPane::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setMimeData(
            new panetext::SelectionMimeData(m_text.bytes(), selectionStart(), selectionEnd()));
}

// Unlike setSelection, this takes position as it is, without snapping, so it must already lie on a
// character boundary. Without keepAnchor the anchor goes along, which drops any selection.
void OutputPane::moveCaret(qsizetype position, bool keepAnchor)
{
    const qsizetype oldCaret = m_caret;
    const qsizetype oldAnchor = m_anchor;
    m_caret = position;
    if (!keepAnchor)
        m_anchor = position;
    m_preferredX = -1;
    caretMoved(oldCaret, oldAnchor);
}

// Expects the members to hold the new values already; the old ones serve just to decide what a
// screen reader is told. The view scrolls and repaints even if nothing moved, so a key pressed at
// the end of the text still brings the caret into view.
void OutputPane::caretMoved(qsizetype oldCaret, qsizetype oldAnchor)
{
    ensureVisible(m_caret);
    restartBlinking();
    viewport()->update();
    if (!QAccessible::isActive())
        return; // offsets in UTF-16 may need a pass over the text
    if (m_caret != oldCaret) {
        QAccessibleTextCursorEvent moved(this, int(m_text.utf16At(m_caret)));
        QAccessible::updateAccessibility(&moved);
    }
    // Covers an anchor that moved alone, too. When caret and anchor are equal the event carries an
    // empty range, which tells that no text is selected.
    if (m_caret != oldCaret || m_anchor != oldAnchor) {
        QAccessibleTextSelectionEvent selected(this, int(m_text.utf16At(selectionStart())),
                                               int(m_text.utf16At(selectionEnd())));
        selected.setCursorPosition(int(m_text.utf16At(m_caret)));
        QAccessible::updateAccessibility(&selected);
    }
}

void OutputPane::moveCaretVertically(qsizetype lines, bool keepAnchor)
{
    const qsizetype line = m_text.lineAt(m_caret);
    const qsizetype target = std::clamp<qsizetype>(line + lines, 0, m_text.lineCount() - 1);
    const int room = viewport()->width();
    const qreal x = m_preferredX >= 0 ? m_preferredX
                                      : m_layouter.sliceAround(m_text, line, m_caret, room).xOf(m_text, m_caret);
    // Asks for just the stretch within a viewport's width on either side of x, not the whole of a
    // line that may be very long.
    const qsizetype position = m_layouter.slice(m_text, target, x - room, x + room).offsetAtX(m_text, x);
    moveCaret(position, keepAnchor);
    // moveCaret has just reset this to -1. Putting x back lets a run of Up and Down keep its
    // column: from x 200, through a line only 50 wide, the caret returns to 200 on the next long
    // line.
    m_preferredX = x;
}

bool OutputPane::handleNavigationKey(QKeyEvent *event)
{
    // Gives 1 for a key that moves, 2 for one that selects and 0 for neither. The chain below
    // stops at the first nonzero answer, and how == 2 then serves as keepAnchor.
    const auto is = [event](QKeySequence::StandardKey move, QKeySequence::StandardKey select) -> int {
        if (event->matches(move))
            return 1;
        return event->matches(select) ? 2 : 0;
    };
    const qsizetype line = m_text.lineAt(m_caret);
    const int page = visibleLineCount();
    int how = 0;
    if ((how = is(QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar))) {
        // With a selection, Right puts the caret at its end, as edit boxes do.
        const bool collapse = how == 1 && hasSelection();
        moveCaret(collapse ? selectionEnd() : m_text.nextPosition(m_caret), how == 2);
    } else if ((how = is(QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar))) {
        const bool collapse = how == 1 && hasSelection();
        // With 3 to 8 selected, Left lands on 3 whichever end the caret was at.
        moveCaret(collapse ? selectionStart() : m_text.previousPosition(m_caret), how == 2);
    } else if ((how = is(QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord))) {
        moveCaret(m_text.nextWordStart(m_caret), how == 2);
    } else if ((how = is(QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord))) {
        moveCaret(m_text.previousWordStart(m_caret), how == 2);
    } else if ((how = is(QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine))) {
        moveCaretVertically(1, how == 2);
    } else if ((how = is(QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine))) {
        moveCaretVertically(-1, how == 2);
    } else if ((how = is(QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage))) {
        // The view scrolls by as many lines as the caret moves, so the caret keeps its height on
        // screen. At the end of its range the scroll bar stops and the caret goes on alone.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
        moveCaretVertically(page, how == 2);
    } else if ((how = is(QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage))) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
        moveCaretVertically(-page, how == 2);
    } else if ((how = is(QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine))) {
        moveCaret(m_text.lineStart(line), how == 2);
    } else if ((how = is(QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine))) {
        moveCaret(m_text.lineEnd(line), how == 2);
    } else if ((how = is(QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument))) {
        moveCaret(0, how == 2);
    } else if ((how = is(QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument))) {
        moveCaret(m_text.size(), how == 2);
    }
    if (how == 2)
        offerPrimarySelection();
    return how != 0;
}

void OutputPane::keyPressEvent(QKeyEvent *event)
{
    if (handleFindKey(event))
        return;
    const bool menuKey = (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)
        || (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier);
    if (menuKey) {
        const QPoint at = characterRect(m_caret).center();
        // The menu opens at the caret, not at the mouse pointer. characterRect gives viewport
        // coordinates, so the viewport has to do the mapping.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        return;
    }
    // The order counts: a key is offered as typing only after copying, selecting and moving have
    // passed it up. What is left over is ignored, so that Qt hands it to the parent widget.
    const bool ctrlInsert = event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier;
    if (event->matches(QKeySequence::Copy) || ctrlInsert)
        copy();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (handleNavigationKey(event))
        return;
    else if (isTypingKey(*event))
        Q_EMIT typed(*event); // read-only: what is typed goes where text is edited
    else
        event->ignore();
}

bool OutputPane::isTypingKey(const QKeyEvent &event)
{
    if (event.matches(QKeySequence::Paste))
        return true;
    // The Enter key of the number pad carries KeypadModifier, which would otherwise fail the test
    // for Enter below.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Backspace:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !(modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier));
    default:
        break;
    }
    // Tested before the text, because a shortcut such as Alt+A can carry a printable character.
    // Shift is let through, as it belongs to typing capitals.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

void OutputPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // With Shift the anchor stays, so the click extends the selection from there; otherwise both
    // ends land here and the drag selects from this point.
    moveCaret(positionAt(event->position()), extend);
    m_dragging = true;
    m_dragPoint = event->position();
}

void OutputPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position();
    if (viewport()->rect().contains(m_dragPoint.toPoint())) {
        m_autoScrollTimer.stop();
        moveCaret(positionAt(m_dragPoint), true);
    } else {
        // One step is taken right away. The timer then repeats it from m_dragPoint, since a mouse
        // held still past the edge sends no further move events.
        autoScrollTowards(m_dragPoint);
        m_autoScrollTimer.start(kAutoScrollInterval, this);
    }
}

void OutputPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    m_autoScrollTimer.stop();
    // Offered once when the drag ends, not at each move. A plain click selects nothing, so an
    // earlier offer stays in place.
    offerPrimarySelection();
}

void OutputPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // m_dragging is not set here, so the moves and the release that follow a double click leave
    // the word selected as it is.
    const auto [begin, end] = m_text.wordAt(positionAt(event->position()));
    setSelection(begin, end);
    offerPrimarySelection();
}

void OutputPane::autoScrollTowards(const QPointF &point)
{
    // The further past the edge, the faster: a line or a column per few pixels.
    const QRect area = viewport()->rect();
    const int lineHeight = m_layouter.lineHeight();
    int dy = 0;
    if (point.y() < area.top())
        dy = -1 - int(area.top() - point.y()) / lineHeight;
    else if (point.y() > area.bottom())
        dy = 1 + int(point.y() - area.bottom()) / lineHeight;
    // Sideways the step is a column plus the distance: 30 pixels past the right edge with columns
    // 8 wide gives 38.
    int dx = 0;
    if (point.x() < area.left())
        dx = -int(m_layouter.columnWidth()) - int(area.left() - point.x());
    else if (point.x() > area.right())
        dx = int(m_layouter.columnWidth()) + int(point.x() - area.right());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    // Looked up after scrolling and clamped into the viewport, so the selection grows to the text
    // that has just come into view at the edge.
    const QPointF inside(std::clamp<qreal>(point.x(), 0, area.width() - 1),
                         std::clamp<qreal>(point.y(), 0, area.height() - 1));
    moveCaret(positionAt(inside), true);
}

void OutputPane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(editMenuText("&Copy", QCoreApplication::translate("pane", "コピー(&C)")), this, &OutputPane::copy);
    copyAction->setObjectName(QStringLiteral("copyAction"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction *selectAllAction =
        menu.addAction(editMenuText("Select All", QCoreApplication::translate("pane", "すべてを選択")), this, &OutputPane::selectAll);
    selectAllAction->setObjectName(QStringLiteral("selectAllAction"));
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(m_text.size() > 0);
    // exec() returns only when the menu is closed, so it can live on the stack. The items are
    // enabled as things stood at opening; copy() checks the selection again.
    menu.exec(event->globalPos());
}

void OutputPane::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
}

void OutputPane::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blinkTimer.stop();
    m_caretShown = false;
    viewport()->update();
}

void OutputPane::restartBlinking()
{
    // Each caret move shows the caret at once and starts a fresh period, so it does not vanish
    // while moving. The flash time spans a whole cycle, so 1000 ms toggles every 500; at 0 the
    // caret stays shown without blinking.
    m_caretShown = hasFocus();
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (m_caretShown && flashTime > 0)
        m_blinkTimer.start(flashTime / 2, this);
    else
        m_blinkTimer.stop();
}

void OutputPane::timerEvent(QTimerEvent *event)
{
    // A stopped QBasicTimer has the id 0, which no timer event carries. The blink and scroll
    // timers go on repeating, while refreshAppended stops its own.
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        autoScrollTowards(m_dragPoint);
    } else if (event->timerId() == m_refreshTimer.timerId()) {
        refreshAppended();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void OutputPane::offerPrimarySelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!hasSelection() || !clipboard->supportsSelection())
        return;
    auto *offered = new panetext::SelectionMimeData(m_text.bytes(), selectionStart(), selectionEnd());
    clipboard->setMimeData(offered, QClipboard::Selection);
    // The clipboard owns the object and may delete it at any time; the QPointer then turns null
    // instead of dangling.
    m_offeredSelection = offered;
}

void OutputPane::releasePrimarySelection()
{
    // The offer shares the old text; give it up so the old text is freed.
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Cleared only while the selection is still this pane's own offer, so that one made since by
    // another widget or program survives.
    if (m_offeredSelection && clipboard->mimeData(QClipboard::Selection) == m_offeredSelection)
        clipboard->clear(QClipboard::Selection);
}

} // namespace pane
