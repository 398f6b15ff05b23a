/*
 * Keeps a front-trimmed list of texts and a running total of their costs. After a kept output was
 * live, liveReplaced must run before makeRoom or keepLive, which both assert an unkept live text.
 */
#include "panetext/keptoutputs.h"

namespace panetext {

KeptOutputs::KeptOutputs(qsizetype budget, qsizetype lineCost, int capacity)
    : m_budget(budget), m_lineCost(lineCost), m_capacity(capacity)
{
}

PaneText &KeptOutputs::slot(int index)
{
    Q_ASSERT(index >= 0 && index <= count());
    return index < count() ? *m_kept[size_t(index)].text : m_live;
}

// The reference can point into m_kept, so adding or dropping outputs may leave it dangling.
ViewPlace &KeptOutputs::place(int index)
{
    Q_ASSERT(index >= 0 && index <= count());
    return index < count() ? m_kept[size_t(index)].place : m_livePlace;
}

void KeptOutputs::setShown(int index)
{
    Q_ASSERT(index >= 0 && index <= newest());
    m_shown = index;
}

void KeptOutputs::liveReplaced()
{
    Q_ASSERT(showsNewest());
    m_liveIsKept = false;
    m_shown = count();
    m_livePlace = {};
}

KeptOutputs::Dropped KeptOutputs::keepLive(OutputRecord record, qsizetype cost)
{
    Q_ASSERT(!m_liveIsKept && m_shown == count());
    Dropped dropped;
    m_kept.push_back({std::move(record), cost, std::make_unique<PaneText>(), {}});
    m_cost += cost;
    m_liveIsKept = true;
    // The budget alone never removes the last entry, so one output costlier than m_budget stays.
    while (count() > m_capacity || (m_cost > m_budget && count() > 1))
        dropOldest(dropped);
    m_shown = count() - 1;
    return dropped;
}

KeptOutputs::Dropped KeptOutputs::makeRoom(qsizetype liveCost)
{
    Q_ASSERT(!m_liveIsKept && m_shown == count());
    Dropped dropped;
    // With budget 100, kept costs 40 and 50 and liveCost 30, dropping the 40 leaves 80, which
    // fits.
    while (count() > 0 && m_cost + liveCost > m_budget)
        dropOldest(dropped);
    m_shown = count();
    return dropped;
}

void KeptOutputs::dropOldest(Dropped &dropped)
{
    m_cost -= m_kept.front().cost;
    dropped.push_back(std::move(m_kept.front().text));
    m_kept.erase(m_kept.begin());
    // Later entries moved down one index.
    if (m_shown > 0)
        --m_shown;
}

} // namespace panetext
