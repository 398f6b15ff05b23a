#pragma once

#include <QByteArrayView>
#include <QString>

#include <dirent.h>

#include <optional>

namespace console {

// A file name as text; none when it does not decode, since the shell would
// then not find the name Tab writes.
std::optional<QString> DecodedFileName(QByteArrayView encoded);

// One pass over a folder's entries through readdir. QDirIterator makes a full
// path and a QFileInfo for every entry; a completion only needs the names of
// most entries, and the type of the few it keeps, which the entry itself
// mostly tells without a stat.
class FolderListing
{
public:
    explicit FolderListing(const QString &folder);
    ~FolderListing();
    FolderListing(const FolderListing &) = delete;
    FolderListing &operator=(const FolderListing &) = delete;

    // Moves to the next entry other than "." and ".."; false after the last,
    // and at once when the folder cannot be read.
    bool next();

    // The entry's name as the file system holds it.
    const char *encodedName() const { return m_entry->d_name; }

    std::optional<QString> name() const { return DecodedFileName(m_entry->d_name); }

    bool isFolder() const;         // through symbolic links
    bool isExecutableFile() const; // a regular file, through symbolic links, that this process may execute

private:
    // The file type through symbolic links (S_IFDIR...), 0 when the entry cannot be read.
    unsigned fileType() const;

    DIR *m_dir = nullptr;
    const dirent *m_entry = nullptr;
};

} // namespace console
