#pragma once

#include <QString>

namespace settings {

// The application folder, a "/" unless it already ends in one, the
// executable's base name and ".ini".
QString DesignedSettingsFilePath();

// The settings file, worked out afresh on every call. The designed path
// wherever it can work: when the file is there or its folder can be written.
// Otherwise (an installed copy in a folder such as /usr/bin) the file lives
// in $XDG_CONFIG_HOME/quorvel/ (~/.config/quorvel/ when that is unset), so the
// settings are not lost.
QString SettingsFilePath();

} // namespace settings
