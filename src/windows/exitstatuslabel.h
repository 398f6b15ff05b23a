#pragma once

#include <QLabel>

namespace pane {
class OutputPane;
}

namespace runner {
struct CommandEnd;
}

namespace windows {

// "終了コード N", "シグナル N で終了" or "中断しました"; empty for a zero status.
QString ExitStatusText(const runner::CommandEnd &end);

// How the last command ended, over the output pane's bottom right corner:
// beside the text, never in it. While it shows, the pane has room below its
// text, so that the last line can be scrolled above it; clicks go through it
// to the pane.
class ExitStatusLabel : public QLabel
{
    Q_OBJECT
public:
    // The label is a child of parent, which holds pane.
    ExitStatusLabel(pane::OutputPane *pane, QWidget *parent);

    // Shows how the command ended; hides for a zero status.
    void showEnd(const runner::CommandEnd &end);
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    pane::OutputPane *m_pane;
    QWidget *m_viewport;
};

} // namespace windows
