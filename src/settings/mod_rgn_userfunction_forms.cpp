#include "settings/mod_rgn_userfunction.h"

#include "platform/twips.h"
#include "settings/mod_rgn_proc.h"

#include <cmath>

namespace mod_RGN_UserFunction {

void CloseOtherForms(const QString &keep)
{
    mod_RGN_Proc::UnloadOtherForms(keep);
}

qint32 PixelsToTwipsX(const double &pixels)
{
    // nearbyint rounds a half to the even neighbour in the default mode.
    return qint32(std::nearbyint(double(platform::TwipsPerPixelX()) * pixels));
}

} // namespace mod_RGN_UserFunction
