#pragma once

#include "panetext/panefind.h"

#include <QByteArray>

namespace panetext {

// One search through the text in slices, so that a long text never blocks
// the caller for long: forward from origin (matches starting at or after it)
// or backward (matches starting before it), on around the other end once
// with PaneFindWrap::Around. The run keeps its own copy of the text, as it
// was when the run began; a changed text or query needs a new run, and a
// cancelled search is a run that is dropped.
class PaneFindRun
{
public:
    enum class Direction { Forward, Backward };

    PaneFindRun(PaneFind find, QByteArray text, qsizetype origin, Direction direction, PaneFindWrap wrap);

    // Searches the next sliceBytes of the text; true once the run is
    // finished, with or without a match.
    bool advance(qsizetype sliceBytes);

    bool isFinished() const { return m_finished; }
    // The match found; invalid while running and when there is none.
    PaneMatch match() const { return m_match; }
    // Bytes of match starts searched so far.
    qsizetype searchedBytes() const { return m_searched; }

private:
    // Match starts searched in one pass: [begin, end).
    struct Leg
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    void startLeg(int index);
    qsizetype boundaryAtOrAfter(qsizetype offset) const;
    qsizetype boundaryAtOrBefore(qsizetype offset) const;

    PaneFind m_find;
    QByteArray m_text;
    Direction m_direction;
    Leg m_legs[2];
    int m_legCount = 1;
    int m_leg = 0;
    qsizetype m_cursor = 0; // where the next slice begins, or ends going backward
    qsizetype m_searched = 0;
    PaneMatch m_match;
    bool m_finished = false;
};

} // namespace panetext
