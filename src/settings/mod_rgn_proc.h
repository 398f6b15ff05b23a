#pragma once

#include <QString>

// The settings-file routines behind mod_RGN_UserFunction; the forms routine
// of the module is in windows/mod_rgn_proc_forms.h.
namespace mod_RGN_Proc {

// The value of key in section of the settings file, with leading and trailing
// spaces removed; the empty string when the file, the section or the key is
// missing. At most 510 bytes of the value are read.
QString GetIniString(const QString &section, const QString &key);

// Sets key in section of the settings file to value. A write that cannot be
// done is lost without notice.
void PutIniString(const QString &section, const QString &key, const QString &value);

} // namespace mod_RGN_Proc
