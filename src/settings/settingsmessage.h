#pragma once

#include "platform/ownpath.h"

#include <QString>

// What a save says on standard error when the settings cannot go where they
// would.
namespace settings {

// "<program>: " + text + a line break, on standard error.
void SayOnStandardError(const QString &text);

// The own settings file lies on a path another user could change: nothing is
// saved.
QString UnsafePathMessage(const QString &path, const platform::PathHazard &hazard);

// The designed file cannot be read, so it is left as it is and the settings
// go to the own file.
QString SavedElsewhereMessage(const QString &designed, const QString &own);

// The designed file is not the user's own (hazard says why), so it is left
// as it is, unread, and the settings go to the own file.
QString NotOwnDesignedFileMessage(const QString &designed, const QString &own, const platform::PathHazard &hazard);

// The save failed.
QString NotSavedMessage(const QString &path);

} // namespace settings
