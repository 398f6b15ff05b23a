#include "windows/completionpopup.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScreen>

namespace windows {

namespace {

// Rows shown at once; more scroll.
constexpr int kVisibleRows = 12;

} // namespace

CompletionPopup::CompletionPopup(QComboBox *box) : QListWidget(box), m_box(box)
{
    setObjectName(QStringLiteral("completionList"));
    setWindowFlags(Qt::Popup);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemClicked, this, &CompletionPopup::take);
}

void CompletionPopup::offer(const QStringList &candidates, std::function<void(qsizetype)> chosen)
{
    m_chosen = std::move(chosen);
    clear();
    addItems(candidates);
    setCurrentRow(0);

    const QPoint below = m_box->mapToGlobal(QPoint(0, m_box->height()));
    const QRect screen = (m_box->screen() ? m_box->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const int rowHeight = std::max(1, sizeHintForRow(0));
    const int rows = std::min<int>(kVisibleRows, int(candidates.size()));
    const int height = std::min(rows * rowHeight + 2 * frameWidth(), std::max(rowHeight, screen.bottom() - below.y()));
    const int width = std::max(m_box->width(), std::min(sizeHintForColumn(0) + 2 * frameWidth(), screen.width()));
    setGeometry(QRect(below, QSize(width, height)).intersected(screen));
    show();
    setFocus();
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
        QListWidget::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        take(currentItem());
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        hide();
        QCoreApplication::sendEvent(m_box, event);
        return;
    }
}

void CompletionPopup::take(QListWidgetItem *item)
{
    hide();
    if (item && m_chosen)
        m_chosen(row(item));
}

} // namespace windows
