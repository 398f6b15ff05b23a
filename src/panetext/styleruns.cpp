#include "panetext/styleruns.h"

#include <algorithm>
#include <vector>

namespace panetext {

qsizetype StyleRuns::firstFrom(qsizetype offset) const
{
    const quint64 *begin = m_runs.data();
    const quint64 *end = begin + m_runs.size();
    // Runs near the end are the ones looked up while the last line changes.
    if (m_runs.isEmpty() || unpack(end[-1]).start < offset)
        return m_runs.size();
    return std::lower_bound(begin, end, pack(offset, 0)) - begin;
}

qsizetype StyleRuns::runAt(qsizetype offset) const
{
    const quint64 *begin = m_runs.data();
    const quint64 *end = begin + m_runs.size();
    return (std::upper_bound(begin, end, pack(offset, (1U << kStyleBits) - 1)) - begin) - 1;
}

quint32 StyleRuns::styleAt(qsizetype offset) const
{
    const qsizetype index = runAt(offset);
    return index < 0 ? StyleTable::kPlain : run(index).style;
}

void StyleRuns::push(qsizetype start, quint32 style)
{
    if (!m_runs.isEmpty() && run(count() - 1).start == start) {
        m_runs.truncate(count() - 1);
        if (lastStyle() != style)
            m_runs.append(pack(start, style));
        return;
    }
    if (lastStyle() != style)
        m_runs.append(pack(start, style));
}

void StyleRuns::replace(qsizetype from, qsizetype to, qsizetype length, quint32 style, qsizetype size)
{
    if (m_runs.isEmpty() && style == StyleTable::kPlain)
        return;
    const quint32 after = styleAt(to);
    const qsizetype shift = length - (to - from);
    std::vector<Run> moved;
    for (qsizetype i = firstFrom(to + 1); i < count(); ++i) {
        const Run r = run(i);
        moved.push_back({r.start + shift, r.style});
    }
    m_runs.truncate(firstFrom(from));
    if (length > 0)
        push(from, style);
    const qsizetype end = from + length;
    if (moved.empty() || moved.front().start != end)
        push(end, after);
    for (const Run &r : moved)
        push(r.start, r.style);
    truncate(size);
}

void StyleRuns::truncate(qsizetype size)
{
    m_runs.truncate(firstFrom(size));
}

} // namespace panetext
