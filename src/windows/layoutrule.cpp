#include "windows/layoutrule.h"

namespace windows {

ControlExtent LayoutRule(const WindowExtent &window, int eightPixelsInTwips)
{
    ControlExtent extent;
    // Formed in double from the single-precision width, then stored as single.
    const float width = float(double(window.outerWidth) - eightPixelsInTwips);
    if (width >= 0)
        extent.width = width;
    const float frame = window.outerHeight - window.clientHeight;
    const float height = window.outerHeight - window.paneTop - frame;
    if (height > 0)
        extent.paneHeight = height;
    return extent;
}

} // namespace windows
