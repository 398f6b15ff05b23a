#pragma once

#include <QString>
#include <QStringList>

namespace console {

// The incremental search of Ctrl+R over the history, oldest line first:
// a query finds the newest line that contains it, case ignored, and each
// step after that the next older one.
class HistorySearch
{
public:
    explicit HistorySearch(QStringList lines);

    // Finds the newest line containing query; an empty query finds nothing.
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }

    // Goes on to the next older line containing the query. False when there
    // is none; the match then stays.
    bool findOlder();

    bool hasMatch() const { return m_match >= 0; }
    // The line found, or an empty text.
    QString match() const { return hasMatch() ? m_lines.at(m_match) : QString(); }

private:
    // The newest line containing the query below index before, or -1.
    qsizetype findBefore(qsizetype before) const;

    QStringList m_lines;
    QString m_query;
    qsizetype m_match = -1;
};

} // namespace console
