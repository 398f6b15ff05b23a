#pragma once

#include <QListWidget>

#include <functional>

class QComboBox;

namespace windows {

// The candidates of a Tab completion, in a small list under the command box:
// Up and Down walk it, Enter or a click takes the candidate, Esc closes it.
// Any other key closes it and goes on to the command box, so typing goes on.
class CompletionPopup : public QListWidget
{
    Q_OBJECT
public:
    explicit CompletionPopup(QComboBox *box);

    // Shows candidates under the box; chosen runs with the index taken.
    void offer(const QStringList &candidates, std::function<void(qsizetype)> chosen);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void take(QListWidgetItem *item);

    QComboBox *m_box;
    std::function<void(qsizetype)> m_chosen;
};

} // namespace windows
