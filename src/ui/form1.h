/*
 * Declares the main window, which is also the ConsoleScreen given to the console code, so that
 * code needs no knowledge of the widgets.
 */
#pragma once

#include "console/consolescreen.h"

#include <QWidget>

class QComboBox;
class QLabel;
class OutputPane;

// The main window: the directory label, the command box and the output pane.
class Form1 : public QWidget, public ConsoleScreen
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    // The form is the parent of these controls and deletes them. They are public because other
    // code, such as the save menu, reads them directly.
    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    OutputPane *Text2 = nullptr;

    // ConsoleScreen
    QString commandText() const override;
    void setCommandText(const QString &text) override;
    int historyCount() const override;
    QString historyItem(int index) const override;
    void insertHistoryItem(int index, const QString &text) override;
    void removeHistoryItem(int index) override;
    void setOutputText(const QString &text) override;
    void setOutputUtf8(const QByteArray &utf8) override;
    void setDirectoryCaption(const QString &directory) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    // Takes a UTF-16 unit, or 13 for either Enter key.
    void Combo1_KeyPress(const qint16 &keyAscii);
};
