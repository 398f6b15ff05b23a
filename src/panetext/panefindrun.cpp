/*
 * Splits one search into slices over one or two ranges of match starts, the legs. The constructor
 * lays the legs on either side of origin, and the caller repeats advance() until it returns true,
 * with m_cursor carrying the place reached from call to call. A match or the end of the last leg
 * finishes the run.
 */
#include "panetext/panefindrun.h"

#include "codec/utf8.h"

#include <utility>

namespace panetext {

PaneFindRun::PaneFindRun(PaneFind find, QByteArray text, qsizetype origin, Direction direction, PaneFindWrap wrap)
    : m_find(std::move(find))
    , m_text(std::move(text))
    , m_direction(direction)
{
    // Both legs share this boundary, so together they cover the text without splitting a
    // character.
    origin = boundaryAtOrBefore(qBound(qsizetype(0), origin, m_text.size()));
    const Leg before{0, origin};
    const Leg after{origin, m_text.size()};
    m_legs[0] = direction == Direction::Forward ? after : before;
    m_legs[1] = direction == Direction::Forward ? before : after;
    m_legCount = wrap == PaneFindWrap::Around ? 2 : 1;
    m_finished = m_find.matchesNothing();
    startLeg(0);
}

void PaneFindRun::startLeg(int index)
{
    m_leg = index;
    m_cursor = m_direction == Direction::Forward ? m_legs[index].begin : m_legs[index].end;
}

bool PaneFindRun::advance(qsizetype sliceBytes)
{
    if (m_finished)
        return true;
    const Leg &leg = m_legs[m_leg];
    // At least one byte, so that the cursor moves on even for a slice of zero or less.
    const qsizetype slice = qMax(sliceBytes, qsizetype(1));
    bool legDone = false;
    if (m_direction == Direction::Forward) {
        // Rounding goes away from the cursor: a limit of 10 inside a character at [9, 12) becomes
        // 12.
        const qsizetype limit = boundaryAtOrAfter(qMin(leg.end, m_cursor + slice));
        m_match = m_find.firstIn(m_text, m_cursor, limit);
        m_searched += limit - m_cursor;
        m_cursor = limit;
        legDone = m_cursor >= leg.end;
    } else {
        const qsizetype floor = boundaryAtOrBefore(qMax(leg.begin, m_cursor - slice));
        m_match = m_find.lastIn(m_text, floor, m_cursor);
        m_searched += m_cursor - floor;
        m_cursor = floor;
        legDone = m_cursor <= leg.begin;
    }
    if (m_match.isValid()) {
        m_finished = true;
    } else if (legDone) {
        // The next leg waits for the next call, so one call searches no more than one slice.
        if (m_leg + 1 < m_legCount)
            startLeg(m_leg + 1);
        else
            m_finished = true;
    }
    return m_finished;
}

qsizetype PaneFindRun::boundaryAtOrAfter(qsizetype offset) const
{
    return codec::utf8::characterStartAfter(m_text.constData(), m_text.size(), offset);
}

qsizetype PaneFindRun::boundaryAtOrBefore(qsizetype offset) const
{
    return codec::utf8::characterStart(m_text.constData(), m_text.size(), offset);
}

} // namespace panetext
