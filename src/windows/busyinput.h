#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace windows {

// While a command runs, the window keeps painting but acts on no input, as a
// window whose thread is busy would not: keys are kept and delivered in order
// once the command has ended, mouse clicks are dropped, and a close request of
// the window is carried out afterwards. Esc is the exception: it asks for the
// command to end now, and so do Ctrl+C in the command box with nothing
// selected there (with a selection it copies at once) and a second close
// request; the close key asks for a close as the close box does.
//
// The live area (the output pane, which only shows and finds) goes on working:
// its mouse and its keys act at once, but for the menu key, and Esc on the
// pane itself, which ends the command; the find key from anywhere else asks
// for its find field.
class BusyInput : public QObject
{
    Q_OBJECT
public:
    BusyInput(QWidget *window, QWidget *liveArea, QKeySequence closeKey);
    ~BusyInput() override;

    void begin();
    // Stops holding input and hands on what was kept.
    void end();

Q_SIGNALS:
    // The command should end now: Esc, Ctrl+C, or a close asked for twice.
    void escapePressed();
    // A close request is held until the command has ended.
    void closeHeld();
    // The find key was pressed outside the live area.
    void findRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };

    bool isInLiveArea(QObject *object) const;
    // True when the key goes on to its receiver now.
    bool passesNow(QObject *receiver, const QKeyEvent &key) const;
    bool keyEvent(QObject *watched, QKeyEvent &key);

    QWidget *m_window;
    QPointer<QWidget> m_liveArea;
    QKeySequence m_closeKey;
    bool m_active = false;
    bool m_closeRequested = false;
    std::vector<HeldKey> m_heldKeys;
};

} // namespace windows
