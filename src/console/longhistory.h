#pragma once

#include "console/longhistoryfile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace console {

// The history behind Ctrl+R keeps the newest thousand distinct lines.
inline constexpr qsizetype kLongHistoryCapacity = 1000;

// A history file larger than this is taken as damaged: not read, never
// written over. A save never writes a larger one.
inline constexpr qsizetype kLargestHistoryFile = 64 * 1024 * 1024;

// The lines entered, kept across starts in a file of their own beside the
// settings (see longhistoryfile.h): newest last, each with the time it was
// entered. The file is the user's own: it is read and written only where no
// other user can reach it (no hazard on its path, as platform::HazardOnPath
// has it, and the file itself the user's regular file), and is replaced
// whole, atomically. Each save makes it readable by its owner alone (0600,
// its folder 0700), whatever mode it had.
class LongHistory
{
public:
    // $XDG_DATA_HOME/quorvel/history, ~/.local/share when that is unset or not absolute.
    static QString DefaultPath();

    explicit LongHistory(QString path = DefaultPath());

    // Reads the file; a missing file, or one that may not be read, is an empty history.
    void load();

    // A line entered: it becomes the newest, an older equal line leaves. A
    // line break becomes a blank, as in the settings file; a blank line is
    // not kept.
    void add(QString line);

    const QString &path() const { return m_path; }

    // Oldest first.
    const QStringList &lines() const { return m_lines; }

    // Writes the file: what it holds now, read again, so another window's
    // lines stay, merged with the lines added here in the order they were
    // entered; the oldest go where the file would grow past what is read.
    // From the read to the new file's rename the save holds a lock on a
    // file beside it (its name and ".lock"), so saves of windows that close
    // at once follow one another. 0 once it is on the disk, or the errno of
    // the failure (EPERM for a place that is not the user's own); the old
    // file then stays as it was.
    int save();

private:
    // Later than every time given before, by this object or another.
    qint64 nextTime();

    QString m_path;
    QList<HistoryEntry> m_entries; // the history, oldest first
    QStringList m_lines;           // their lines
    QList<HistoryEntry> m_added;   // added since the start, oldest first
    qint64 m_newestTime = 0;       // of the history as read or saved
};

} // namespace console
