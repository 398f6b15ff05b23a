// The kept outputs of the last commands in the main window: Alt+Left and
// Alt+Right step through them, Esc goes back to the newest, and the bar over
// the pane says which one shows.
#include "windows/form1.h"

#include "pane/exitstatuslabel.h"
#include "pane/outputpane.h"
#include "pane/panefindfield.h"
#include "panetext/terminalcomplaint.h"
#include "windows/outputbar.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>

namespace windows {

void Form1::createOutputKeys()
{
    connect(Text2, &pane::OutputPane::shownOutputChanged, this, &Form1::showOutputBar);
    connect(m_outputBar, &OutputBar::newestRequested, Text2, &pane::OutputPane::showNewestOutput);
    connect(m_outputBar, &OutputBar::findRequested, Text2, &pane::OutputPane::openFind);
    connect(m_outputBar, &OutputBar::typed, this, &Form1::typeInTheBox);
    connect(m_outputBar, &OutputBar::lineRequested, this, [this](const QString &line) {
        setCommandText(line);
        Combo1->setFocus(Qt::OtherFocusReason);
        Combo1->lineEdit()->end(false);
    });

    addKey("olderOutputKey", QKeySequence(Qt::ALT | Qt::Key_Left), [this] { Text2->showOlderOutput(); });
    addKey("newerOutputKey", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { Text2->showNewerOutput(); });
    // Esc goes back to the newest output only while an older one shows; in
    // the find field it closes the field first, as there.
    m_newestOutputKey = addKey("newestOutputKey", QKeySequence(Qt::Key_Escape), [this] {
        pane::PaneFindField *find = Text2->findField();
        if (find && find->isVisible() && find->isAncestorOf(QApplication::focusWidget()))
            find->close();
        else
            Text2->showNewestOutput();
    });
    m_newestOutputKey->setEnabled(false);
}

void Form1::showOutputBar()
{
    const panetext::KeptOutputs *kept = Text2->keptOutputs();
    const bool older = kept && !kept->showsNewest();
    m_newestOutputKey->setEnabled(older);
    if (!older) {
        if (m_outputBar->isHidden())
            return;
        const bool hadFocus = m_outputBar->hasFocus();
        m_outputBar->hide();
        Text2->setRoomAbove(0);
        if (hadFocus)
            (m_focusBeforeOutputBar ? m_focusBeforeOutputBar.data() : Combo1)->setFocus(Qt::OtherFocusReason);
        return;
    }
    const panetext::OutputRecord &record = kept->record(kept->shown());
    m_outputBar->tell(record, kept->shown(), kept->count(),
                      pane::ExitStatusText(record.end, panetext::EndsInTerminalComplaint(Text2->paneText().bytes())));
    // Placed at each step: the output shown may bring or take the scroll bar.
    placeOutputBar();
    if (m_outputBar->isHidden()) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBeforeOutputBar = focus == Text2 ? focus : Combo1;
        m_outputBar->show();
        m_outputBar->raise();
    }
    if (!m_outputBar->hasFocus())
        m_outputBar->setFocus(Qt::ShortcutFocusReason);
}

// Over the top of the pane, which keeps its first line below it, and beside
// its vertical scroll bar, which stays whole.
void Form1::placeOutputBar()
{
    const int height = m_outputBar->sizeHint().height();
    const QScrollBar *scrollBar = Text2->verticalScrollBar();
    const int width = Text2->width() - (scrollBar->isVisible() ? scrollBar->width() + Text2->frameWidth() : 0);
    m_outputBar->setGeometry(Text2->x(), Text2->y(), width, height);
    Text2->setRoomAbove(std::max(0, height - Text2->frameWidth()));
}

} // namespace windows
