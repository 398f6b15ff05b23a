#include "settings/windowplacement.h"

#include <algorithm>

namespace settings {

bool TitleBarOnAScreen(float left, float top, float width, float titleBarHeight, const QList<QRectF> &screens)
{
    if (screens.isEmpty())
        return true;
    // A strip without height or width would meet no screen at all; the edge
    // itself counts.
    const QRectF titleBar(double(left), double(top), std::max(double(width), 1.0), std::max(double(titleBarHeight), 1.0));
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QRectF &screen) { return screen.intersects(titleBar); });
}

} // namespace settings
