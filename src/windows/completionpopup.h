#pragma once

#include <QListView>
#include <QStringListModel>

#include <functional>

class QComboBox;

namespace windows {

// The candidates of a Tab completion, in a small list under the command box:
// Up and Down walk it, Enter or a click takes the candidate, Esc closes it.
// Any other key closes it and goes on to the command box, so typing goes on.
// The list lays out and draws only the rows it shows, so that a folder of
// 100,000 names opens it as fast as one of ten.
class CompletionPopup : public QListView
{
    Q_OBJECT
public:
    explicit CompletionPopup(QComboBox *box);

    // Shows candidates under the box; chosen runs with the index taken.
    void offer(const QStringList &candidates, std::function<void(qsizetype)> chosen);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void take(const QModelIndex &index);
    int widestCandidate(const QStringList &candidates) const;

    QComboBox *m_box;
    QStringListModel m_candidates;
    std::function<void(qsizetype)> m_chosen;
};

} // namespace windows
