#pragma once

#include <vector>
#include <QObject>
#include <QPointer>


#include <memory>

class QKeyEvent;
class QWidget;

namespace windows {

// While a command runs, the window keeps painting but acts on no input, as a
// window whose thread is busy would not: keys are kept and delivered in order
// once the command has ended, mouse clicks are dropped, and a close request of
// the window is carried out afterwards. Esc is the exception: it asks for the
// command to end now, and so does a second close request.
class BusyInput : public QObject
{
    Q_OBJECT
public:
    explicit BusyInput(QWidget *window);
    ~BusyInput() override;

    void begin();
    // Stops holding input and hands on what was kept.
    void end();

Q_SIGNALS:
    // The command should end now: Esc, or a close asked for twice.
    void escapePressed();
    // A close request is held until the command has ended.
    void closeHeld();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };

    QWidget *m_window;
    bool m_active = false;
    bool m_closeRequested = false;
    std::vector<HeldKey> m_heldKeys;
};

} // namespace windows
