#pragma once

#include "panetext/outputrecord.h"
#include "panetext/panetext.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace panetext {

// How many of the last commands' outputs are kept.
inline constexpr int kKeptOutputCount = 50;

// Where a view of a text stood: caret, anchor, first line shown, left edge.
struct ViewPlace
{
    qsizetype caret = 0;
    qsizetype anchor = 0;
    int top = 0;
    int left = 0;
};

// The outputs of the last commands, oldest first, with their records, within
// a count and a budget of memory that the live output shares: a text costs
// its bytes and lineCost for each line. The oldest go first; the newest is
// never dropped.
//
// One text is in the view at a time; its slot then holds an empty text, so
// the view steps by swapping whole texts in and out of slots, never copying
// one. The live view is where a new output lands: the newest kept output, or
// a text that is no kept output (a message), held in the slot past the last
// kept one, index count().
class KeptOutputs
{
public:
    using Dropped = std::vector<std::unique_ptr<PaneText>>;

    KeptOutputs(qsizetype budget, qsizetype lineCost, int capacity = kKeptOutputCount);

    int count() const { return int(m_kept.size()); }
    const OutputRecord &record(int index) const { return m_kept[size_t(index)].record; }
    // What the kept outputs cost together.
    qsizetype cost() const { return m_cost; }
    qsizetype costOf(const PaneText &text) const { return text.size() + m_lineCost * text.lineCount(); }

    // The index of the output in the view; count() for a live text that is
    // no kept output.
    int shown() const { return m_shown; }
    int newest() const { return m_liveIsKept ? count() - 1 : count(); }
    bool showsNewest() const { return m_shown == newest(); }
    // The step before or after the one shown, -1 where there is none.
    int older() const { return m_shown > 0 ? m_shown - 1 : -1; }
    int newer() const { return m_shown < newest() ? m_shown + 1 : -1; }

    // The slot of index, from 0 to count(), and where its view stood.
    PaneText &slot(int index);
    ViewPlace &place(int index);
    // The view now holds the text of index (0 to newest()), its slot the
    // text that was in the view.
    void setShown(int index);

    // The live text, in the view, is replaced by one that is not yet kept:
    // the newest kept output, when it was live, must be in its slot first.
    void liveReplaced();
    // The live text in the view, with its record, becomes the newest kept
    // output. Returns the outputs dropped for it, to be freed.
    Dropped keepLive(OutputRecord record, qsizetype cost);
    // Drops the oldest until what is kept and a live text of cost fit the
    // budget together.
    Dropped makeRoom(qsizetype liveCost);

private:
    struct Kept
    {
        OutputRecord record;
        qsizetype cost = 0;
        std::unique_ptr<PaneText> text;
        ViewPlace place;
    };
    void dropOldest(Dropped &dropped);

    qsizetype m_budget;
    qsizetype m_lineCost;
    int m_capacity;
    std::vector<Kept> m_kept;
    qsizetype m_cost = 0;
    PaneText m_live;
    ViewPlace m_livePlace;
    bool m_liveIsKept = false;
    int m_shown = 0;
};

} // namespace panetext
