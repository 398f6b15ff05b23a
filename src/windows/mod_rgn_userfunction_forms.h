#pragma once

#include <QString>

// The forms wrappers of mod_RGN_UserFunction; its settings wrappers are in
// settings/mod_rgn_userfunction.h.
namespace mod_RGN_UserFunction {

// mod_RGN_Proc::UnloadOtherForms with the same argument.
void CloseOtherForms(const QString &keep);

// The twips that pixels horizontal screen pixels take, rounded to the
// nearest whole number, a half to the even neighbour.
qint32 PixelsToTwipsX(const double &pixels);

} // namespace mod_RGN_UserFunction
