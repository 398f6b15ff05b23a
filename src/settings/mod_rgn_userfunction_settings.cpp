/*
 * Hands reads and writes on to mod_RGN_Proc with their arguments unchanged, so a ReadSetting made
 * while an IniFileReading is alive on the thread is answered from that reading.
 */
#include "settings/mod_rgn_userfunction.h"

#include "settings/mod_rgn_proc.h"

namespace mod_RGN_UserFunction {

QString ReadSetting(const QString &section, const QString &key)
{
    return mod_RGN_Proc::GetIniString(section, key);
}

void WriteSetting(const QString &section, const QString &key, const QString &value)
{
    mod_RGN_Proc::PutIniString(section, key, value);
}

void WriteSettings(const QString &section, const mod_RGN_Proc::IniEntries &entries)
{
    mod_RGN_Proc::PutIniStrings(section, entries);
}

} // namespace mod_RGN_UserFunction
