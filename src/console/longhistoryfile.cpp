/*
 * Converts history entries to and from the bytes of a file, merges two time-ordered lists, and
 * trims a list to a count and a byte limit. Parsing carries the last time read forward to untimed
 * entries, which gives merging a time to compare for them. Trimming counts each entry as the
 * writer would write it, so its byte limit holds for the finished content.
 */
#include "console/longhistoryfile.h"

#include <QSet>

#include <algorithm>

namespace console {

namespace {

// As many digits as a time in milliseconds can have before it overflows.
constexpr qsizetype kMostTimeDigits = 18;

bool isTimeLine(QByteArrayView line, qint64 &time)
{
    // A longer run of digits is an entry, not a time, so the conversion below cannot overflow.
    if (line.size() < 2 || line.size() > 1 + kMostTimeDigits || line.front() != '#')
        return false;
    const QByteArrayView digits = line.sliced(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    time = digits.toLongLong();
    return true;
}

QByteArray timeLine(qint64 time)
{
    return '#' + QByteArray::number(time) + '\n';
}

// Must match HistoryFileContent byte for byte: "ls" at time 5 is "#5", "ls" and two line breaks, 6
// bytes.
qsizetype writtenSize(const HistoryEntry &entry)
{
    return (entry.timed ? timeLine(entry.time).size() : 0) + entry.line.toUtf8().size() + 1;
}

} // namespace

QList<HistoryEntry> ParseHistoryFile(QByteArrayView content)
{
    QList<HistoryEntry> entries;
    qint64 time = 0;
    bool timeGiven = false;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        QByteArrayView line = content.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        qint64 given = 0;
        // Right after a time line even "#7" is an entry: "#5" then "#7" gives the line "#7" at
        // time 5.
        if (!timeGiven && isTimeLine(line, given)) {
            time = given;
            timeGiven = true;
            continue;
        }
        // A time already read stays pending across blank lines.
        if (line.trimmed().isEmpty())
            continue;
        entries.append({QString::fromUtf8(line), time, timeGiven});
        timeGiven = false;
    }
    return entries;
}

QByteArray HistoryFileContent(const QList<HistoryEntry> &entries)
{
    QByteArray content;
    for (const HistoryEntry &entry : entries) {
        if (entry.timed)
            content += timeLine(entry.time);
        content += entry.line.toUtf8() + '\n';
    }
    return content;
}

QList<HistoryEntry> MergedByTime(const QList<HistoryEntry> &older, const QList<HistoryEntry> &added)
{
    QList<HistoryEntry> merged;
    merged.reserve(older.size() + added.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < older.size() && j < added.size())
        merged.append(older[i].time <= added[j].time ? older[i++] : added[j++]);
    merged.append(older.sliced(i));
    merged.append(added.sliced(j));
    return merged;
}

QList<HistoryEntry> NewestThatFit(const QList<HistoryEntry> &entries, qsizetype capacity, qsizetype largestFile)
{
    // One pass from the newest end, so a long damaged file costs no more
    // than reading it.
    QSet<QString> seen;
    QList<HistoryEntry> newestFirst;
    qsizetype bytes = 0;
    for (auto entry = entries.crbegin(); entry != entries.crend() && newestFirst.size() < capacity; ++entry) {
        // Walking from the newest end, the first copy met is the one to keep.
        if (seen.contains(entry->line))
            continue;
        seen.insert(entry->line);
        const qsizetype size = writtenSize(*entry);
        if (size > largestFile)
            continue; // no file that is read could hold it
        // Stopping, not skipping, keeps a smaller older entry from outliving a newer one that did
        // not fit.
        if (bytes + size > largestFile)
            break;
        bytes += size;
        newestFirst.append(*entry);
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

} // namespace console
