#include "windows/busyinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace windows {

BusyInput::BusyInput(QWidget *window) : QObject(window), m_window(window) {}

BusyInput::~BusyInput()
{
    if (m_active)
        QApplication::restoreOverrideCursor();
}

void BusyInput::begin()
{
    if (m_active)
        return;
    m_active = true;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void BusyInput::end()
{
    if (!m_active)
        return;
    m_active = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    // Posted, so they arrive after the handler that ran the command has
    // finished with the window.
    for (HeldKey &held : m_heldKeys) {
        if (held.receiver)
            QCoreApplication::postEvent(held.receiver, held.event.release());
    }
    m_heldKeys.clear();
    if (m_closeRequested) {
        m_closeRequested = false;
        QTimer::singleShot(0, m_window, &QWidget::close);
    }
}

bool BusyInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                Q_EMIT escapePressed();
            return true;
        }
        m_heldKeys.push_back({watched, std::unique_ptr<QKeyEvent>(key->clone())});
        return true;
    }
    case QEvent::ShortcutOverride:
        // Accepted, so no shortcut of the window acts: the key is held as
        // a key press instead.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        if (watched == m_window) {
            event->ignore();
            if (m_closeRequested) {
                Q_EMIT escapePressed();
            } else {
                m_closeRequested = true;
                Q_EMIT closeHeld();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace windows
