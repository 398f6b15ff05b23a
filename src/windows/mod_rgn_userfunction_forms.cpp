#include "windows/mod_rgn_userfunction_forms.h"

#include "forms/twips.h"
#include "windows/mod_rgn_proc_forms.h"

#include <cmath>

namespace mod_RGN_UserFunction {

void CloseOtherForms(const QString &keep)
{
    mod_RGN_Proc::UnloadOtherForms(keep);
}

qint32 PixelsToTwipsX(const double &pixels)
{
    // nearbyint rounds a half to the even neighbour in the default mode.
    return qint32(std::nearbyint(double(forms::TwipsPerPixelX()) * pixels));
}

} // namespace mod_RGN_UserFunction
