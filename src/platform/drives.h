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

// chdir(2) on path exactly as given, "~" included. The empty path and every
// failure throw Error (its errorNumber() the errno). A change sets OLDPWD to
// the directory left, so the previous directory is there for "cd -", in the
// program and in the commands it starts; ChangeDirectory does the same.
void EnterFolder(const QString &path);

// $HOME, else the home folder of the user's entry; throws Error when there
// is neither.
QString HomeFolder();

// The full path of the current directory; throws Error when it no longer
// exists.
QString CurrentDirectory();

} // namespace platform
