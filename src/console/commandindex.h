#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace console {

// The names the shell accepts as a command: the executables in the PATH
// folders and the shell's own built-ins and reserved words, kept sorted.
//
// A folder is scanned on the first lookup and again only when its modification
// time differs from the one seen at its last scan (a name added, removed or
// renamed in it changes that time), or when that time was within
// kUnsettledMs of the scan, since a change in the same clock tick as the scan
// would leave the time as it was. Reading the times on each lookup costs one
// stat per folder and needs no event loop, works for folders that appear
// later, and has no watch limit. What it cannot see is a file in the folder
// made executable in place (chmod changes the file, not the folder).
//
// Not thread-safe: one index per thread.
class CommandIndex
{
public:
    static constexpr qint64 kUnsettledMs = 2000;

    // path: folders separated by ':', as in $PATH. Empty entries (which the
    // shell reads as its current directory) are skipped; folders that do not
    // exist are kept and looked at again on each lookup.
    explicit CommandIndex(const QString &path);

    // The names that start with prefix, sorted and each once.
    QStringList namesStartingWith(QStringView prefix);

    // Folder scans done so far, for tests and benchmarks.
    int folderScans() const { return m_folderScans; }

    // The POSIX special and regular built-ins and the reserved words, as
    // /bin/sh (dash) knows them; sorted.
    static const QStringList &shellWords();

private:
    struct Folder
    {
        QString path;
        qint64 modifiedMs = -1; // -1: not scanned yet, or the folder is missing
        bool scanned = false;
        bool settled = false;   // the time seen at the scan can be trusted to change
        QStringList names;
    };

    bool refreshFolders();
    void scan(Folder &folder, qint64 modifiedMs);

    std::vector<Folder> m_folders;
    QStringList m_names;
    int m_folderScans = 0;
};

} // namespace console
