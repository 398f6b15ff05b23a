// The label that tells how the last command ended, and the room it takes.
#include "pane/exitstatuslabel.h"
#include "pane/outputpane.h"

#include <QScrollBar>

namespace pane {

void OutputPane::showExitStatus(const screen::OutputEnd &end)
{
    m_exitStatus->tell(ExitStatusText(end));
    placeExitStatus();
    setRoomBelowText(m_exitStatus->isHidden() ? 0 : m_exitStatus->height());
}

void OutputPane::clearExitStatus()
{
    m_liveEnd = {};
    if (showsNewestOutput())
        showExitStatus({});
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
