#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The long history's file: one line an entry, oldest first, UTF-8, each
// entry after a line that holds the time it was entered ("#" and the
// milliseconds since 1970), so that the lines of windows that close at the
// same moment can be put in the order they were entered.
namespace console {

struct HistoryEntry
{
    QString line;
    qint64 time = 0; // when it was entered; an entry the file gives no time has its predecessor's
    bool timed = false; // its time is in the file
};

// The entries of a file's content. An entry is a line that is not blank; a
// line of "#" and digits alone gives the time of the entry after it, and the
// line after such a line is an entry whatever it holds. A file of an older
// build, without times, reads as its lines.
QList<HistoryEntry> ParseHistoryFile(QByteArrayView content);

// The file's content for entries, oldest first.
QByteArray HistoryFileContent(const QList<HistoryEntry> &entries);

// older and added (each oldest first) as one list in the order of their
// times; of equal times, older's entry first.
QList<HistoryEntry> MergedByTime(const QList<HistoryEntry> &older, const QList<HistoryEntry> &added);

// The newest distinct entries of entries (oldest first), at most capacity of
// them, as many as a file of at most largestFile bytes holds: the oldest go
// first. The newest stays, but for a line that no such file could hold.
QList<HistoryEntry> NewestThatFit(const QList<HistoryEntry> &entries, qsizetype capacity, qsizetype largestFile);

} // namespace console
