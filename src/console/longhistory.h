#pragma once

#include <QString>
#include <QStringList>

namespace console {

// The history behind Ctrl+R keeps the newest thousand distinct lines.
inline constexpr qsizetype kLongHistoryCapacity = 1000;

// A history file larger than this is taken as damaged: not read, never written over.
inline constexpr qsizetype kLargestHistoryFile = 64 * 1024 * 1024;

// The lines entered, kept across starts in a file of their own beside the
// settings: one line an entry, newest last, UTF-8. The file is the user's
// own: it is read and written only where no other user can reach it (no
// hazard on its path, as platform::HazardOnPath has it, and the file itself
// the user's regular file), and is replaced whole, atomically, readable by
// its owner alone (0600, its folder 0700).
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
    // lines stay, with the lines added here as the newest. 0 once it is on
    // the disk, or the errno of the failure (EPERM for a place that is not
    // the user's own); the old file then stays as it was.
    int save();

private:
    QString m_path;
    QStringList m_lines;
    QStringList m_added; // added since the start, oldest first
};

} // namespace console
