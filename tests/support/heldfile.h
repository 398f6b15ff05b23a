#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

// A file held the ways a replacement of its content must keep, for the tests
// of the file replacement and of the settings file.
namespace testfiles {

// lchown(2); false when it fails.
bool changeOwner(const QString &path, uid_t owner, gid_t group);

struct HeldFile
{
    QString path;   // the name that is written
    QString file;   // the file itself
    QString second; // its second hard link, for "hardlink"
    struct stat before {};
};

// Writes content with the mode 0640 as holding says: "own" (the caller's
// file), "group" (the caller's, of the other user's group), "owner" (the
// other user's), "hardlink" (with a second link beside path), "symlink"
// (path a relative link to the file, in the folder "real" beside it).
// Nothing when it could not.
std::optional<HeldFile> holdFile(const QString &path, const QString &holding, const QByteArray &content);

// How the held file differs from what it was, apart from its content: its
// owner, group, mode or number of links, its inode unless it may change
// (!inPlace), a second link that no longer shows the file's content, a
// symbolic link that is no longer one. Empty when it is the file it was.
QStringList changesOf(const HeldFile &held, bool inPlace = true);

} // namespace testfiles
