#include "dialogs/dialogplacement.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace dialogs {

namespace {

QWidget *visibleWindowFor(QWidget *owner, const QDialog &dialog)
{
    if (owner && owner->window()->isVisible())
        return owner->window();
    QWidget *active = QApplication::activeWindow();
    if (active && active != &dialog && active->isVisible())
        return active;
    return nullptr;
}

} // namespace

void PlaceOverVisibleWindow(QDialog &dialog, QWidget *owner)
{
    QWidget *over = visibleWindowFor(owner, dialog);
    QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    dialog.adjustSize();
    QRect frame(QPoint(), dialog.size().boundedTo(available.size()));
    frame.moveCenter(over ? over->frameGeometry().center() : available.center());
    // Keep the whole dialog, caption included, on the screen.
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    dialog.resize(frame.size());
    // Moving it marks the position as chosen, so Qt does not centre it on the
    // owner again when it is shown.
    dialog.move(frame.topLeft());
}

} // namespace dialogs
