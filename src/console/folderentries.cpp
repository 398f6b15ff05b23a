#include "console/folderentries.h"

#include "console/folderlisting.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace console {

QList<CompletionCandidate> FolderEntriesStartingWith(const QString &folder, QStringView prefix)
{
    // Names are compared as the file system holds them, so only matches are decoded.
    const QByteArray encodedPrefix = QFile::encodeName(prefix.toString());
    const bool withHidden = prefix.startsWith(u'.');
    QList<CompletionCandidate> entries;
    FolderListing listing(folder);
    while (listing.next()) {
        const char *encoded = listing.encodedName();
        if (std::strncmp(encoded, encodedPrefix.constData(), size_t(encodedPrefix.size())) != 0
            || (!withHidden && encoded[0] == '.'))
            continue;
        if (std::optional<QString> name = listing.name())
            entries.append({std::move(*name), listing.isFolder()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const CompletionCandidate &a, const CompletionCandidate &b) { return a.name < b.name; });
    return entries;
}

} // namespace console
