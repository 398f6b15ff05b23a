#pragma once

#include <QString>

// The settings wrappers the rest of the program calls; the forms wrappers of
// the module are in windows/mod_rgn_userfunction_forms.h.
namespace mod_RGN_UserFunction {

// mod_RGN_Proc::GetIniString with the same arguments.
QString ReadSetting(const QString &section, const QString &key);

// mod_RGN_Proc::PutIniString with the same arguments.
void WriteSetting(const QString &section, const QString &key, const QString &value);

} // namespace mod_RGN_UserFunction
