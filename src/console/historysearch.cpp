/*
 * Searches the lines from the newest end backwards, keeping the index of the current match so that
 * each further step resumes just below it.
 */
#include "console/historysearch.h"

namespace console {

HistorySearch::HistorySearch(QStringList lines) : m_lines(std::move(lines)) {}

void HistorySearch::setQuery(const QString &query)
{
    m_query = query;
    // Starting at the size, one past the newest line, makes every line eligible again for a new
    // query.
    m_match = findBefore(m_lines.size());
}

bool HistorySearch::findOlder()
{
    if (!hasMatch())
        return false;
    const qsizetype older = findBefore(m_match);
    if (older < 0)
        return false;
    m_match = older;
    return true;
}

qsizetype HistorySearch::findBefore(qsizetype before) const
{
    if (m_query.isEmpty())
        return -1;
    for (qsizetype i = before - 1; i >= 0; --i) {
        if (m_lines.at(i).contains(m_query, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace console
