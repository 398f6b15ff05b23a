#pragma once

#include <QString>

namespace settings {

// The application folder, a "/" unless it already ends in one, the
// executable's base name and ".ini".
QString DesignedSettingsFilePath();

// The settings file, worked out afresh on every call: the designed path where
// the program can replace that file (its folder can be written, and the path
// is a regular file or nothing). Otherwise (an installed copy in a folder
// such as /usr/bin, a file left there by another user, a folder or a FIFO of
// that name) the file lives in $XDG_CONFIG_HOME/quorvel/ (~/.config/quorvel/
// when that is unset or not absolute).
QString SettingsFilePath();

// The file the settings are read from: SettingsFilePath(), or the designed
// file as long as the file of that other folder does not exist yet, so its
// first start carries on from the designed file.
QString SettingsReadPath();

// SettingsFilePath(), ready to be written: where it lies in the other folder,
// that folder is made (readable by its owner alone) and a missing file starts
// as a copy of the designed file's content when that can be read.
QString SettingsWritePath();

} // namespace settings
