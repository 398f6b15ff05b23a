/*
 * Turns typing and keys in the find bar into searches of the pane's text and shows what they find.
 * An edit or toggle rebuilds m_highlighted, which both the pane's highlighting and the next search
 * use, so it has to be set before search() runs. PaneFinder reports back through signals;
 * showResult() then selects the match and keepClearOf() uncovers it. That selection is in turn
 * where the next or previous search starts, while typing goes on searching from m_origin, fixed
 * when the bar opens.
 */
#include "pane/panefindfield.h"

#include "pane/outputpane.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace pane {

namespace {

// A light red behind the query, as text fields show a search without a match.
const QColor kNoMatchTint(255, 210, 210);
constexpr int kMargin = 2;

} // namespace

PaneFindField::PaneFindField(OutputPane *pane) : QFrame(pane), m_pane(pane), m_finder(this)
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    createControls();
    connect(&m_finder, &PaneFinder::finished, this, &PaneFindField::showResult);
    connect(&m_finder, &PaneFinder::searchingChanged, this, &PaneFindField::showSearching);
    hide();
}

void PaneFindField::createControls()
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("findField"));
    m_edit->setPlaceholderText(QCoreApplication::translate("pane", "検索"));
    m_edit->setToolTip(QCoreApplication::translate("pane", "出力から探す文字列 (Enter, F3: 次へ / Shift+Enter, Shift+F3: 前へ / Esc: 閉じる)"));
    m_edit->setAccessibleName(QCoreApplication::translate("pane", "検索"));
    m_edit->setClearButtonEnabled(false);
    // Both controls share the filter, so Enter, F3 and Esc work whichever of them has the focus.
    m_edit->installEventFilter(this);
    // textEdited comes from the user's edits only, so the setText() in open() starts no search.
    connect(m_edit, &QLineEdit::textEdited, this, &PaneFindField::queryChanged);

    m_caseSensitive = new QToolButton(this);
    m_caseSensitive->setObjectName(QStringLiteral("findCaseSensitive"));
    m_caseSensitive->setText(QStringLiteral("Aa"));
    m_caseSensitive->setCheckable(true);
    m_caseSensitive->setFocusPolicy(Qt::StrongFocus);
    m_caseSensitive->setToolTip(QCoreApplication::translate("pane", "大文字と小文字を区別する"));
    m_caseSensitive->setAccessibleName(QCoreApplication::translate("pane", "大文字と小文字を区別する"));
    m_caseSensitive->installEventFilter(this);
    connect(m_caseSensitive, &QToolButton::toggled, this, &PaneFindField::queryChanged);

    m_status = new QLabel(QCoreApplication::translate("pane", "検索中…"), this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_status->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_caseSensitive);
    setTabOrder(m_edit, m_caseSensitive);
}

void PaneFindField::place()
{
    const QRect area = m_pane->viewport()->geometry();
    // Half the viewport, but no narrower than the size hint and no wider than the viewport. With a
    // hint of 250, a viewport of 800 gives 400, one of 400 gives 250 and one of 200 gives 200.
    const int width = std::min(area.width(), std::max(sizeHint().width(), area.width() / 2));
    const int height = sizeHint().height();
    // QRect::right() is the last pixel inside, hence the 1 added before the width is taken off.
    setGeometry(area.right() + 1 - width, area.top(), width, std::min(height, area.height()));
}

void PaneFindField::open()
{
    QWidget *focus = QApplication::focusWidget();
    // Recorded only when the field was hidden, so opening it again while it is shown keeps the
    // widget that had the focus first.
    if (!isVisible())
        m_returnFocus = focus && focus != m_edit && focus != m_caseSensitive ? focus : nullptr;
    if (m_pane->hasSelection()) {
        const QString selected = m_pane->selectedText();
        if (!selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
            m_edit->setText(selected);
    }
    // Starting from the selection's start rather than its end lets typing match the selected text
    // itself again.
    m_origin = m_pane->hasSelection() ? m_pane->selectionStart() : m_pane->caretPosition();
    place();
    show();
    raise();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
    setHighlighted(panetext::PaneFind(m_edit->text(), m_caseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

void PaneFindField::close()
{
    m_finder.cancel();
    hide();
    setHighlighted(panetext::PaneFind());
    // The QPointer is null if the widget has since been destroyed, and the pane takes the focus
    // then.
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    else
        m_pane->setFocus(Qt::OtherFocusReason);
}

void PaneFindField::setHighlighted(const panetext::PaneFind &find)
{
    m_highlighted = find;
    m_pane->viewport()->update();
}

void PaneFindField::queryChanged()
{
    setHighlighted(panetext::PaneFind(m_edit->text(), m_caseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive));
    if (m_highlighted.matchesNothing()) {
        m_finder.cancel();
        // An invalid match with an empty query clears the tint and the description left by an
        // earlier failed search.
        showResult(panetext::PaneMatch{});
        return;
    }
    // Each edit searches from the same origin, so a match can grow with the query: with origin
    // 100, "er" found at 120 can still be found at 120 as "err".
    search(m_origin, panetext::PaneFindRun::Direction::Forward);
}

void PaneFindField::findNext()
{
    if (m_highlighted.matchesNothing())
        return;
    // Starting past the selection keeps the current match from being found again; findPrevious()
    // starts at its other end for the same reason.
    search(m_pane->hasSelection() ? m_pane->selectionEnd() : m_pane->caretPosition(), panetext::PaneFindRun::Direction::Forward);
}

void PaneFindField::findPrevious()
{
    if (m_highlighted.matchesNothing())
        return;
    search(m_pane->hasSelection() ? m_pane->selectionStart() : m_pane->caretPosition(),
           panetext::PaneFindRun::Direction::Backward);
}

void PaneFindField::search(qsizetype origin, panetext::PaneFindRun::Direction direction)
{
    m_finder.start(m_pane->utf8(), m_highlighted, origin, direction);
}

void PaneFindField::showResult(panetext::PaneMatch match)
{
    m_foundNothing = !match.isValid() && !m_edit->text().isEmpty();
    // Built afresh from the application's palette each time, so a match removes an earlier tint.
    QPalette tinted = QApplication::palette(m_edit);
    if (m_foundNothing)
        tinted.setColor(QPalette::Base, kNoMatchTint);
    m_edit->setPalette(tinted);
    m_edit->setAccessibleDescription(m_foundNothing ? QCoreApplication::translate("pane", "見つかりません") : QString());
    if (!match.isValid())
        return;
    // Scrolling comes first, as keepClearOf() measures where the match is now drawn.
    m_pane->ensureVisible(match.start);
    m_pane->setSelection(match.start, match.end);
    keepClearOf(match);
}

void PaneFindField::keepClearOf(panetext::PaneMatch match)
{
    // An earlier match may have sent the field to the bottom left, so it returns to its corner
    // before the overlap is tested.
    place();
    const QRect field = geometry();
    const QPoint origin = m_pane->viewport()->geometry().topLeft();
    // Character rectangles are relative to the viewport and the field's geometry to the pane, so
    // the box is translated before the two are compared.
    const auto matchBox = [&] {
        return m_pane->characterRect(match.start).united(m_pane->characterRect(match.end)).translated(origin);
    };
    if (!field.intersects(matchBox()))
        return;
    // Below the field, where the view can go up far enough.
    QScrollBar *vertical = m_pane->verticalScrollBar();
    const int lineHeight = std::max(1, matchBox().height());
    // Rounded up to whole rows: a field ending at 30 over a match at 4 with lines of 16 gives (30
    // - 4 + 15) / 16 = 2, which moves the match down to 36.
    const int rows = (field.bottom() + 1 - matchBox().top() + lineHeight - 1) / lineHeight;
    const qsizetype row = m_pane->paneText().lineAt(match.start) - m_pane->firstVisibleLine();
    // The view needs that many rows above it, and the match must still be among the visible lines
    // once moved down.
    if (vertical->value() >= rows && row + rows < m_pane->visibleLineCount()) {
        vertical->setValue(vertical->value() - rows);
        return;
    }
    // Left of it, where the text reaches far enough to the right.
    QScrollBar *horizontal = m_pane->horizontalScrollBar();
    // A match ending at pixel 620 under a field starting at 500 shifts by 121 and then ends at
    // 499. The test below also keeps its start inside the viewport.
    const int shift = matchBox().right() + 1 - field.left();
    if (horizontal->value() + shift <= horizontal->maximum() && matchBox().left() - shift >= origin.x()) {
        horizontal->setValue(horizontal->value() + shift);
        return;
    }
    // The text cannot move: the field makes way, to the bottom left corner
    // (the right one holds the exit status).
    const QRect area = m_pane->viewport()->geometry();
    move(area.left(), std::max(area.top(), area.bottom() + 1 - field.height()));
}

void PaneFindField::showSearching(bool searching)
{
    m_status->setVisible(searching);
    // The label changes the size hint, so the field is measured and placed again.
    place();
}

bool PaneFindField::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes a key; whatever is not handled here goes on to the control as usual.
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // With nothing selected in the field, Ctrl+C copies the match.
    if (key->matches(QKeySequence::Copy) && !m_edit->hasSelectedText()) {
        m_pane->copy();
        return true;
    }
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        shift ? findPrevious() : findNext();
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

} // namespace pane
