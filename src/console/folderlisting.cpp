/*
 * Walks a folder with readdir and answers questions about the current entry, so the accessors may
 * be used only after next() has returned true. The folder stays open for the object's lifetime,
 * since type and permission checks resolve names against it.
 */
#include "console/folderlisting.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console {

FolderListing::FolderListing(const QString &folder)
    : m_dir(::opendir(QFile::encodeName(folder).constData()))
{
}

FolderListing::~FolderListing()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool FolderListing::next()
{
    if (!m_dir)
        return false;
    while ((m_entry = ::readdir(m_dir))) {
        if (std::strcmp(m_entry->d_name, ".") != 0 && std::strcmp(m_entry->d_name, "..") != 0)
            return true;
    }
    return false;
}

std::optional<QString> DecodedFileName(QByteArrayView encoded)
{
    QString text = QString::fromLocal8Bit(encoded);
    // A name may really contain U+FFFD, so its presence alone proves nothing. In UTF-8 a stray
    // byte FF also decodes to it but encodes back as three bytes, and is refused.
    if (text.contains(QChar::ReplacementCharacter) && QByteArrayView(QFile::encodeName(text)) != encoded)
        return std::nullopt;
    return text;
}

unsigned FolderListing::fileType() const
{
    switch (m_entry->d_type) {
    case DT_DIR:
        return S_IFDIR;
    case DT_REG:
        return S_IFREG;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return S_IFIFO; // sockets, pipes and devices alike: neither folder nor file
    }
    struct stat info;
    // Flags of 0 follow links, so a link reports its target's type; a dangling link fails and
    // counts as neither folder nor file.
    if (::fstatat(::dirfd(m_dir), m_entry->d_name, &info, 0) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

bool FolderListing::isFolder() const
{
    return fileType() == S_IFDIR;
}

bool FolderListing::isExecutableFile() const
{
    return fileType() == S_IFREG && ::faccessat(::dirfd(m_dir), m_entry->d_name, X_OK, 0) == 0;
}

} // namespace console
