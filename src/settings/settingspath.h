#pragma once

#include <QString>

namespace settings {

// The application folder, a "/" unless it already ends in one, the
// executable's base name and ".ini".
QString DesignedSettingsFilePath();

// True for an installed copy: its folder is the "bin" of a prefix that holds
// the program's desktop entry (../share/applications/<app id>.desktop). Its
// users expect their settings in their own configuration folder, not in a
// folder on the PATH.
bool IsInstalledCopy();

// The user's own settings file: $XDG_CONFIG_HOME/quorvel/<base name>.ini
// (~/.config when XDG_CONFIG_HOME is unset or not absolute).
QString OwnSettingsFilePath();

// The settings file, worked out afresh on every call: the designed path where
// the program can replace that file (its folder can be written, and the path
// is nothing or a regular file it can read, of at most 64 MB, that no other
// user than root owns, may write or links to: platform::HazardOfFile) and the
// copy is not an installed one. Otherwise (an installed copy, a folder such
// as /usr/bin, a folder, a FIFO, an unreadable file or another user's file of
// that name) the own file, or the designed file in place when nothing else
// can be written.
QString SettingsFilePath();

// The file the settings are read from: SettingsFilePath(), or the designed
// file while the own file does not exist yet (its first start carries on from
// the designed file) or is not the user's own (see WriteTarget). A designed
// file that is not the user's own is never read: then nothing is.
QString SettingsReadPath();

// Where a save goes, and what it says on standard error.
struct WriteTarget
{
    QString path;   // empty: the save goes nowhere, and notice says why
    QString notice; // with a path: what to say once the save is done
};

// SettingsFilePath(), ready to be written. Where it is the own file, its
// folder is made (readable by its owner alone) and a missing file starts as a
// copy of the designed file's content when that can be read. An own file on a
// path that another user could change (platform::HazardOnPath) is not
// written: the save goes nowhere, and the notice says why. A designed file
// that is there but cannot be read, or is not the user's own, is never
// written: the notice says where the settings go instead.
WriteTarget SettingsWriteTarget();

} // namespace settings
