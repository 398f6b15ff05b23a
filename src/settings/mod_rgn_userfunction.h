#pragma once

#include "settings/mod_rgn_proc.h"

#include <QString>

// The settings wrappers the rest of the program calls; the forms wrappers of
// the module are in windows/mod_rgn_userfunction_forms.h.
namespace mod_RGN_UserFunction {

// mod_RGN_Proc::GetIniString with the same arguments.
QString ReadSetting(const QString &section, const QString &key);

// mod_RGN_Proc::PutIniString with the same arguments.
void WriteSetting(const QString &section, const QString &key, const QString &value);

// mod_RGN_Proc::PutIniStrings with the same arguments.
void WriteSettings(const QString &section, const mod_RGN_Proc::IniEntries &entries);

} // namespace mod_RGN_UserFunction
