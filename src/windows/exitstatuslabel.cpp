/*
 * Turns the way a command ended into a short text and floats it over the bottom right corner of
 * the output pane. showEnd and clear switch the label on and off and keep the pane's extra room
 * below its text in step with it. An event filter on the pane and its viewport calls place again
 * when either one shifts that corner.
 */
#include "windows/exitstatuslabel.h"

#include "pane/outputpane.h"
#include "runner/commandend.h"

#include <QEvent>

namespace windows {

QString ExitStatusText(const runner::CommandEnd &end)
{
    using Way = runner::CommandEnd::Way;
    switch (end.way) {
    case Way::Exited:
        return end.number == 0 ? QString() : QStringLiteral("終了コード %1").arg(end.number);
    case Way::Signalled:
        return QStringLiteral("シグナル %1 で終了").arg(end.number);
    case Way::Interrupted:
        return QStringLiteral("中断しました");
    }
    return QString();
}

ExitStatusLabel::ExitStatusLabel(pane::OutputPane *pane, QWidget *parent)
    : QLabel(parent), m_pane(pane), m_viewport(pane->viewport())
{
    setObjectName(QStringLiteral("exitStatus"));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Text of the pane behind it does not show through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFrameShape(QFrame::StyledPanel);
    setMargin(1);
    QFont small = font();
    // A font sized in pixels reports a point size of -1 and is left as it is; one of 10 points
    // becomes 9.
    if (small.pointSizeF() > 0) {
        small.setPointSizeF(small.pointSizeF() * 0.9);
        setFont(small);
    }
    hide();
    m_pane->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

void ExitStatusLabel::showEnd(const runner::CommandEnd &end)
{
    const QString text = ExitStatusText(end);
    if (text.isEmpty()) {
        clear();
        return;
    }
    setText(text);
    setAccessibleName(text);
    place();
    raise();
    show();
    // Comes after place, which gives the label the height reserved here.
    m_pane->setRoomBelowText(height());
}

void ExitStatusLabel::clear()
{
    if (isHidden())
        return;
    hide();
    setText(QString());
    setAccessibleName(QString());
    m_pane->setRoomBelowText(0);
}

// The bottom right corner of the pane's text area, between its scroll bars.
void ExitStatusLabel::place()
{
    const QSize size = sizeHint();
    const QPoint corner = m_viewport->mapTo(parentWidget(), m_viewport->rect().bottomRight());
    // bottomRight is the last pixel inside the viewport, hence the + 1: with the corner at x 299
    // and a width of 80, the label covers 220 to 299.
    setGeometry(corner.x() - size.width() + 1, corner.y() - size.height() + 1, size.width(), size.height());
}

bool ExitStatusLabel::eventFilter(QObject *watched, QEvent *event)
{
    const bool moved = watched == m_pane && event->type() == QEvent::Move;
    const bool resized = watched == m_viewport && event->type() == QEvent::Resize;
    if ((moved || resized) && !isHidden())
        place();
    return QLabel::eventFilter(watched, event);
}

} // namespace windows
