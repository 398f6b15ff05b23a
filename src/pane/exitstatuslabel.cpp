/*
 * Words the end of a command and shows it in a label that sizes itself to its text. Its owner
 * calls tell first and placeIn after it, since the position depends on the new size.
 */
#include "pane/exitstatuslabel.h"

#include "screen/outputendtext.h"

#include <QApplication>

namespace pane {

QString ExitStatusText(const screen::OutputEnd &end, bool needsTerminal)
{
    // An early end goes before the terminal hint, and the hint before any status.
    if (needsTerminal && !end.endedEarly)
        return QCoreApplication::translate("pane", "端末が必要です: Ctrl+Enter で端末で実行します");
    return screen::OutputEndText(end);
}

ExitStatusLabel::ExitStatusLabel(QWidget *pane) : QLabel(pane)
{
    setObjectName(QStringLiteral("exitStatus"));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text behind it does not show through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFrameShape(QFrame::StyledPanel);
    setMargin(1);
    // The window's own font, a little smaller, whatever the pane's font.
    QFont small = QApplication::font(this);
    // The size in points is -1 for a font set in pixels; such a font is left alone.
    if (small.pointSizeF() > 0) {
        small.setPointSizeF(small.pointSizeF() * 0.9);
        setFont(small);
    }
    hide();
}

void ExitStatusLabel::tell(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    if (text.isEmpty()) {
        hide();
        return;
    }
    resize(sizeHint());
    raise();
    show();
}

void ExitStatusLabel::placeIn(const QRect &area)
{
    // QRect::right() is the last pixel inside: for an area from 0 to 99 and a width of 30, x is 99
    // - 30 + 1 = 70.
    move(area.right() - width() + 1, area.bottom() - height() + 1);
}

} // namespace pane
