#pragma once

#include "forms/forms.h"

class QLabel;
class QPushButton;

namespace windows {

// The about box: the program's icon, name and version, a one-line notice and
// an OK button that unloads it. Its content is fixed.
class frm_Version : public forms::Form
{
    Q_OBJECT
public:
    frm_Version();

    // The loaded about box, loaded first if it is not.
    static frm_Version &Get();

    QPushButton *Command1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Esc closes the box, as it closes every dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setFixedFrame();
    void createControls();
    void centreOnScreen();
    void Command1_Click();
};

} // namespace windows
