#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace platform {

// Puts content in place of the file at path, and the file stays the one it
// was: its owner, group, mode, hard links and a symbolic link to it are kept.
//
// Where a rename keeps all of that (a regular file of one's own, with one
// link, in a folder one can write), the content goes into a new file in the
// same folder, is synced, and the new file then takes the old one's place at
// once: a crash or a full disk leaves the old content or the new, never a
// mixture. Otherwise (another owner, a second hard link, a symbolic link, a
// folder one cannot write) the content is written into the existing file
// itself, after its room on the disk is reserved, and synced.
//
// Temporaries of path that a writer killed in a replace left behind (the
// user's own, no longer written) are removed first.
//
// A missing file is created with newFileMode, less the umask. Anything but a
// regular file, and a file one may not write, is never written. Returns 0 once the content is on the disk,
// or the errno of the failure; the old content is then whole unless the
// failure came while it was being written over in place.
int ReplaceFileContent(const QString &path, QByteArrayView content, mode_t newFileMode);

} // namespace platform
