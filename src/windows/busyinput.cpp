#include "windows/busyinput.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace windows {

namespace {

// The text box a key is for: a line edit, or the edit of a combo box.
QLineEdit *textBoxOf(QObject *receiver)
{
    if (auto *combo = qobject_cast<QComboBox *>(receiver))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(receiver);
}

} // namespace

BusyInput::BusyInput(QWidget *window, QWidget *liveArea, QKeySequence closeKey)
    : QObject(window), m_window(window), m_liveArea(liveArea), m_closeKey(std::move(closeKey))
{
}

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

bool BusyInput::isInLiveArea(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && m_liveArea && (widget == m_liveArea || m_liveArea->isAncestorOf(widget));
}

bool BusyInput::passesNow(QObject *receiver, const QKeyEvent &key) const
{
    if (!isInLiveArea(receiver))
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
        || (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier);
    // The menu would wait for input that is held; Esc on the pane ends the
    // command, in its find field it closes the field.
    return !menuKey && !(key.key() == Qt::Key_Escape && receiver == m_liveArea);
}

bool BusyInput::keyEvent(QObject *watched, QKeyEvent &key)
{
    if (passesNow(watched, key))
        return false;
    const bool press = key.type() == QEvent::KeyPress;
    // Ctrl+C in a box with nothing selected ends the command, as in a
    // terminal; with a selection it copies now.
    if (QLineEdit *box = textBoxOf(watched); box && key.matches(QKeySequence::Copy)) {
        if (box->hasSelectedText())
            return false;
        if (press && !key.isAutoRepeat())
            Q_EMIT escapePressed();
        return true;
    }
    if (key.key() == Qt::Key_Escape) {
        if (press && !key.isAutoRepeat())
            Q_EMIT escapePressed();
        return true;
    }
    const QKeySequence pressed(key.keyCombination());
    if (pressed == m_closeKey) {
        if (press && !key.isAutoRepeat())
            m_window->close();
        return true;
    }
    if (key.matches(QKeySequence::Find)) {
        if (press)
            Q_EMIT findRequested();
        return true;
    }
    m_heldKeys.push_back({watched, std::unique_ptr<QKeyEvent>(key.clone())});
    return true;
}

bool BusyInput::eventFilter(QObject *watched, QEvent *event)
{
    // The window system hands keys and clicks to a top-level window, which
    // passes each on to the widget it is for: they are judged there, once.
    const bool forWidget = watched->isWidgetType();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return forWidget && keyEvent(watched, *static_cast<QKeyEvent *>(event));
    case QEvent::ShortcutOverride:
        // Accepted, so no shortcut of the window acts: the key comes as a
        // key press instead, to be held or handed on.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return forWidget && !isInLiveArea(watched);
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
