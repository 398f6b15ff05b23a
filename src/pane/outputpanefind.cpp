// Find in the output pane: the field, its keys and the highlight of every
// match on the lines shown.
#include "pane/outputpane.h"

#include "pane/panefindfield.h"

#include <QKeyEvent>

namespace pane {

namespace {

// Every match on the lines shown, behind the text; the current one is the
// selection, drawn over it.
const QColor kMatchBackground(255, 230, 120);

} // namespace

void OutputPane::openFind()
{
    if (!m_findField)
        m_findField = new PaneFindField(this);
    m_findField->open();
}

bool OutputPane::handleFindKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        openFind();
        return true;
    }
    if (!m_findField || m_findField->highlighted().matchesNothing())
        return false;
    if (event->matches(QKeySequence::FindNext)) {
        m_findField->findNext();
        return true;
    }
    if (event->matches(QKeySequence::FindPrevious)) {
        m_findField->findPrevious();
        return true;
    }
    return false;
}

void OutputPane::addFindHighlights(QList<QTextLayout::FormatRange> &ranges, const LineSlice &slice,
                                   qsizetype line) const
{
    if (!m_findField || !m_findField->isVisible() || m_findField->highlighted().matchesNothing())
        return;
    // A match that starts left of the slice may still reach into it; one
    // character of the query covers at most four bytes of the text.
    const qsizetype reach = m_findField->highlighted().query().size() * 4;
    const qsizetype from = std::max(m_text.lineStart(line), slice.begin - reach);
    const QList<panetext::PaneMatch> matches = m_findField->highlighted().matchesIn(m_text.bytes(), from, slice.end);
    for (const panetext::PaneMatch &match : matches) {
        if (match.end <= slice.begin)
            continue;
        QTextLayout::FormatRange range;
        range.start = slice.indexAt(m_text, std::max(match.start, slice.begin));
        range.length = slice.indexAt(m_text, std::min(match.end, slice.end)) - range.start;
        range.format.setBackground(kMatchBackground);
        ranges.append(range);
    }
}

} // namespace pane
