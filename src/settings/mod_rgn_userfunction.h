#pragma once

#include <QString>

// The wrappers the rest of the program calls.
namespace mod_RGN_UserFunction {

// mod_RGN_Proc::GetIniString with the same arguments.
QString ReadSetting(const QString &section, const QString &key);

// mod_RGN_Proc::PutIniString with the same arguments.
void WriteSetting(const QString &section, const QString &key, const QString &value);

// mod_RGN_Proc::UnloadOtherForms with the same argument.
void CloseOtherForms(const QString &keep);

// The twips that pixels horizontal screen pixels take, rounded to the
// nearest whole number, a half to the even neighbour.
qint32 PixelsToTwipsX(const double &pixels);

} // namespace mod_RGN_UserFunction
