#pragma once

#include <QString>

// Drives and the current directory. Linux has one tree and no drive letters:
// it is one drive, named by "/".
namespace platform {

// Makes the drive named by the first character of path current. "/" succeeds
// and leaves the current directory as it is; any other character, or an empty
// path, throws Error (there is no such drive).
void ChangeDrive(const QString &path);

// chdir(2) on path as given, no quote removal, except that a leading "~",
// alone or before "/", is the home folder, as every Linux shell reads it
// ("~user" stays as it is). The empty path and every failure throw Error.
void ChangeDirectory(const QString &path);

// The full path of the current directory; throws Error when it no longer
// exists.
QString CurrentDirectory();

} // namespace platform
