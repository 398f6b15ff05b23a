/*
 * Answers prefix lookups from one merged, sorted list of names. Each lookup first checks the
 * modification time of the folders, rescans those whose listing may be stale, and rebuilds the
 * merged list only when a rescan brought different names. The prefix is then found by binary
 * search, so the list must stay sorted in the order the search compares by.
 */
#include "console/commandindex.h"

#include "console/folderlisting.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace console {

namespace {

void sortUnique(QStringList &names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

qint64 folderModifiedMs(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

} // namespace

CommandIndex::CommandIndex(const QString &path)
{
    for (const QString &entry : path.split(u':', Qt::SkipEmptyParts)) {
        const QString folderPath = QDir::cleanPath(entry);
        // Compared after cleanPath, so "/bin/:/bin" gives one folder and is scanned once.
        const bool listed = std::any_of(m_folders.begin(), m_folders.end(),
                                        [&](const Folder &folder) { return folder.path == folderPath; });
        if (!listed) {
            Folder folder;
            folder.path = folderPath;
            m_folders.push_back(std::move(folder));
        }
    }
}

QStringList CommandIndex::namesStartingWith(QStringView prefix)
{
    // The empty check builds the list on the first lookup even when no folder gave a name, so the
    // shell's words are still found.
    if (refreshFolders() || m_names.isEmpty()) {
        m_names = shellWords();
        for (const Folder &folder : m_folders)
            m_names += folder.names;
        // A name can come from several folders or also be a shell word, such as "echo"; it is kept
        // once.
        sortUnique(m_names);
    }
    auto it = std::lower_bound(m_names.cbegin(), m_names.cend(), prefix,
                               [](const QString &name, QStringView wanted) { return QStringView(name) < wanted; });
    QStringList matches;
    // Names sharing a prefix stand together in sorted order, so the first one without it ends the
    // matches.
    for (; it != m_names.cend() && it->startsWith(prefix); ++it)
        matches << *it;
    return matches;
}

// True when a folder's names changed.
bool CommandIndex::refreshFolders()
{
    bool changed = false;
    for (Folder &folder : m_folders) {
        // Read before the scan: a change made while scanning then leaves a later time than the one
        // stored, and the next lookup scans again.
        const qint64 modifiedMs = folderModifiedMs(folder.path);
        if (folder.scanned && folder.settled && modifiedMs == folder.modifiedMs)
            continue;
        const QStringList before = folder.names;
        scan(folder, modifiedMs);
        changed = changed || folder.names != before;
    }
    return changed;
}

void CommandIndex::scan(Folder &folder, qint64 modifiedMs)
{
    ++m_folderScans;
    folder.scanned = true;
    folder.modifiedMs = modifiedMs;
    // A folder changed 500 ms before the scan stays unsettled and is scanned again at the next
    // lookup; at 2000 ms or more it settles. A missing folder settles at once, as its appearing
    // changes -1 to a real time.
    folder.settled = modifiedMs < 0 || QDateTime::currentMSecsSinceEpoch() - modifiedMs >= kUnsettledMs;
    folder.names.clear();
    if (modifiedMs < 0)
        return;
    FolderListing listing(folder.path);
    while (listing.next()) {
        if (listing.isExecutableFile()) {
            if (std::optional<QString> name = listing.name())
                folder.names << std::move(*name);
        }
    }
    // readdir gives no fixed order; sorting lets refreshFolders compare old and new names
    // directly.
    sortUnique(folder.names);
}

const QStringList &CommandIndex::shellWords()
{
    static const QStringList words = [] {
        QStringList list;
        for (const char16_t *word :
             {u".",      u":",    u"alias",   u"bg",     u"break",    u"cd",     u"command", u"continue", u"echo",
              u"eval",   u"exec", u"exit",    u"export", u"false",    u"fg",     u"getopts", u"hash",     u"jobs",
              u"kill",   u"local", u"printf", u"pwd",    u"read",     u"readonly", u"return", u"set",     u"shift",
              u"test",   u"times", u"trap",   u"true",   u"type",     u"ulimit", u"umask",   u"unalias",  u"unset",
              u"wait",   u"if",   u"then",    u"else",   u"elif",     u"fi",     u"case",    u"esac",     u"for",
              u"while",  u"until", u"do",     u"done"})
            list << QString::fromUtf16(word);
        sortUnique(list);
        return list;
    }();
    return words;
}

} // namespace console
