#pragma once

#include "console/completioncandidate.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace console {

// The entries of folder whose names start with prefix, sorted by name. Names
// with a leading dot are listed only when prefix has one; "." and ".." never
// are, nor names that do not decode. A symbolic link to a folder counts as a
// folder.
QList<CompletionCandidate> FolderEntriesStartingWith(const QString &folder, QStringView prefix);

} // namespace console
