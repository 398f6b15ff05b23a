#pragma once

#include "console/historysearch.h"

#include <QFrame>

#include <optional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace windows {

// The Ctrl+R search of the history, in a bar over the directory label:
// "履歴を検索:" and the query. Typing finds the newest line that contains
// it, which the command box shows; Ctrl+R goes on to the next older one.
// Enter runs the match, Esc puts it in the box, Ctrl+G (or Esc right after
// that Esc) leaves the box as it was. A key that moves (arrows, Home, End,
// Tab) puts the match in the box and acts there. The query's accessible
// description is the match, or "見つかりません".
class HistorySearchBar : public QFrame
{
    Q_OBJECT
public:
    HistorySearchBar(QComboBox *box, QWidget *parent);

    // Starts a search over lines, oldest first, over the area given.
    void start(const QStringList &lines, const QRect &area);
    bool isSearching() const { return m_search.has_value(); }

    // A key on the box right after the search ended with Esc: a second Esc
    // gives the box back the text it had before the search. True when the
    // key was used.
    bool secondEscape(const QKeyEvent &key);

Q_SIGNALS:
    // Enter: the box holds the match, to be run.
    void runRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Outcome { Keep, Restore, Run };

    void createControls();
    void queryChanged();
    void findOlder();
    void showMatch();
    void finish(Outcome outcome);
    bool queryKey(const QKeyEvent &key);

    QComboBox *m_box;
    QLabel *m_prompt = nullptr;
    QLineEdit *m_query = nullptr;
    QLabel *m_status = nullptr;
    std::optional<console::HistorySearch> m_search;
    QString m_before;                      // the box's text when the search began
    QString m_lastQuery;                   // for Ctrl+R on an empty query
    std::optional<QString> m_beforeEscape; // set by Esc, for a second Esc
};

} // namespace windows
