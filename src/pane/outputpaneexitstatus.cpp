// The label that tells how the last command ended, and the room it takes.
#include "pane/exitstatuslabel.h"
#include "pane/outputpane.h"
#include "panetext/terminalcomplaint.h"

#include <QScrollBar>

namespace pane {

void OutputPane::showExitStatus(const screen::OutputEnd &end, qsizetype outputEnd)
{
    const QByteArrayView output = QByteArrayView(m_text.bytes()).first(outputEnd);
    tellExitStatus(ExitStatusText(end, panetext::EndsInTerminalComplaint(output)));
}

void OutputPane::clearExitStatus()
{
    m_liveStatus.clear();
    if (showsNewestOutput())
        tellExitStatus(QString());
}

void OutputPane::tellExitStatus(const QString &text)
{
    m_exitStatus->tell(text);
    placeExitStatus();
    setRoomBelowText(m_exitStatus->isHidden() ? 0 : m_exitStatus->height());
}

void OutputPane::placeExitStatus()
{
    if (!m_exitStatus->isHidden())
        m_exitStatus->placeIn(viewport()->geometry());
}

// The last line can be scrolled above what covers the bottom of the text; a
// followed tail moves up into the room at once.
void OutputPane::setRoomBelowText(int pixels)
{
    if (pixels == m_roomBelowText)
        return;
    m_roomBelowText = pixels;
    updateScrollRanges();
    followTail();
}

} // namespace pane
