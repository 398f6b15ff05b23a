#pragma once

#include "pane/panefinder.h"
#include "panetext/panefind.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;

namespace pane {

class OutputPane;

// The find field over the pane's top right corner: typing searches from
// where the caret was, Enter or F3 goes to the next match and Shift+Enter or
// Shift+F3 to the previous one, wrapping at the ends, and Esc closes the
// field and gives the focus back. The match found is selected in the pane,
// never under the field; when there is none the field is tinted and the
// selection stays.
class PaneFindField : public QFrame
{
    Q_OBJECT
public:
    explicit PaneFindField(OutputPane *pane);

    // Shows the field with the focus in it, holding the pane's selected text
    // when that is one line.
    void open();
    void close();
    void findNext();
    void findPrevious();

    // What the pane highlights: the query while the field is open.
    const panetext::PaneFind &highlighted() const { return m_highlighted; }
    bool isSearching() const { return m_finder.isSearching(); }
    bool foundNothing() const { return m_foundNothing; }

    // The pane's text is about to be replaced: a search of the old text ends.
    void textReplaced() { m_finder.cancel(); }

    // Keeps the field in the top right corner of the pane's viewport.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void queryChanged();
    void search(qsizetype origin, panetext::PaneFindRun::Direction direction);
    void showResult(panetext::PaneMatch match);
    // The match shown clear of the field, which lies over it otherwise.
    void keepClearOf(panetext::PaneMatch match);
    void showSearching(bool searching);
    void setHighlighted(const panetext::PaneFind &find);

    OutputPane *m_pane;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_caseSensitive = nullptr;
    QLabel *m_status = nullptr;
    PaneFinder m_finder;
    panetext::PaneFind m_highlighted;
    QPointer<QWidget> m_returnFocus;
    qsizetype m_origin = 0; // where typing searches from
    bool m_foundNothing = false;
};

} // namespace pane
