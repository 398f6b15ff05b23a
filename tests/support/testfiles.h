#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

// Plain file operations for the tests' fixtures, each reporting instead of
// failing the test itself.
namespace testfiles {

// Creates or replaces path with content; false when it could not.
bool writeFile(const QString &path, const QByteArray &content);

// The whole file, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString &path);

bool setMode(const QString &path, mode_t mode);

// stat(2) of path, or lstat(2) without following a link; nothing when it fails.
std::optional<struct stat> statusOf(const QString &path, bool followLinks = true);

// Every entry of folder, hidden ones too, sorted by name.
QStringList entriesOf(const QString &folder);

// Sets the environment variable name to value, or removes it for a null value.
void setOrUnsetEnv(const char *name, const QByteArray &value);

// What `seq 1 last` prints: the numbers 1 to last, each on a line of its own.
QByteArray seqOutput(int last);

} // namespace testfiles
