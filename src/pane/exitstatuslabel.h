#pragma once

#include <QLabel>

namespace screen {
struct OutputEnd;
}

namespace pane {

// "中断しました" when the command was ended early; else, when its output ends
// in a program's complaint that it had no terminal (needsTerminal), the way
// out: "端末が必要です: Ctrl+Enter で端末で実行します"; else "シグナル N で終了" or
// "終了コード N"; empty when the command ended with status 0.
QString ExitStatusText(const screen::OutputEnd &end, bool needsTerminal = false);

// How the last command ended, in a small label over the bottom right corner
// of the pane's text: its accessible name is its text, and clicks go through
// it to the text below.
class ExitStatusLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ExitStatusLabel(QWidget *pane);

    // Shows text; an empty text hides the label.
    void tell(const QString &text);
    // Puts the label into the bottom right corner of area, in the pane's
    // coordinates.
    void placeIn(const QRect &area);
};

} // namespace pane
