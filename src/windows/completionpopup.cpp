/*
 * Shows completion candidates in a list below a combo box and reports the chosen row to a
 * callback. Each offer replaces the names and the callback, then sizes and shows the list. A click
 * or Enter ends in take, while Esc just hides the list. A key that neither moves nor chooses
 * closes it and goes to the box, so typing carries on.
 */
#include "windows/completionpopup.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace windows {

namespace {

// Rows shown at once; more scroll.
constexpr int kVisibleRows = 12;
// The list is as wide as the longest names by count of characters; only
// these many are measured, as the widest drawn name is among them.
constexpr qsizetype kMeasuredNames = 64;

} // namespace

CompletionPopup::CompletionPopup(QComboBox *box) : QListView(box), m_box(box)
{
    setObjectName(QStringLiteral("completionList"));
    setWindowFlags(Qt::Popup);
    setFocusPolicy(Qt::NoFocus);
    // Equal rows let offer use the height of row 0 for the whole list.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setModel(&m_candidates);
    connect(this, &QListView::clicked, this, &CompletionPopup::take);
}

void CompletionPopup::offer(const QStringList &candidates, std::function<void(qsizetype)> chosen)
{
    m_chosen = std::move(chosen);
    m_candidates.setStringList(candidates);
    // The first name is preselected, so Enter takes it at once. With no candidates the index is
    // invalid and take ignores it.
    setCurrentIndex(m_candidates.index(0));

    const QPoint below = m_box->mapToGlobal(QPoint(0, m_box->height()));
    const QRect screen = (m_box->screen() ? m_box->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // With no rows the hint is -1, hence the floor of 1.
    const int rowHeight = std::max(1, sizeHintForRow(0));
    const int rows = std::min<int>(kVisibleRows, int(candidates.size()));
    // With 30 names, rows of 18 and a frame of 1, this is 12 * 18 + 2 = 218, or 100 if only that
    // much is left below the box.
    const int height = std::min(rows * rowHeight + 2 * frameWidth(), std::max(rowHeight, screen.bottom() - below.y()));
    const int width = std::max(m_box->width(), std::min(widestCandidate(candidates) + 2 * frameWidth(), screen.width()));
    setGeometry(QRect(below, QSize(width, height)).intersected(screen));
    show();
    // The list needs the focus for keyPressEvent to see the keys.
    setFocus();
}

int CompletionPopup::widestCandidate(const QStringList &candidates) const
{
    std::vector<qsizetype> rows(size_t(candidates.size()));
    for (qsizetype row = 0; row < candidates.size(); ++row)
        rows[size_t(row)] = row;
    const auto measured = rows.begin() + std::min<qsizetype>(kMeasuredNames, candidates.size());
    // Row numbers are sorted, not the names, so each still points into the model. Only the longest
    // names are put in order; the rest stay unsorted.
    std::partial_sort(rows.begin(), measured, rows.end(), [&candidates](qsizetype a, qsizetype b) {
        return candidates.at(a).size() > candidates.at(b).size();
    });
    int widest = 0;
    for (auto row = rows.begin(); row != measured; ++row)
        widest = std::max(widest, sizeHintForIndex(m_candidates.index(int(*row))).width());
    // More rows than shown bring the scroll bar, which takes its width off the rows.
    return widest + (candidates.size() > kVisibleRows ? verticalScrollBar()->sizeHint().width() : 0);
}

void CompletionPopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QListView::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        take(currentIndex());
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        hide();
        // Sent after hiding, so the box handles the key with the list out of the way.
        QCoreApplication::sendEvent(m_box, event);
        return;
    }
}

void CompletionPopup::take(const QModelIndex &index)
{
    // Hidden before the callback runs, so a new offer made from it stays visible.
    hide();
    // The row is the position in the list given to offer.
    if (index.isValid() && m_chosen)
        m_chosen(index.row());
}

} // namespace windows
