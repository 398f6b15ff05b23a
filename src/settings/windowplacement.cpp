/*
 * Pure geometry for placing a window: one pair of functions finds the screen that holds a title
 * bar, the other checks a size against an area and corrects size and position. Nothing is stored
 * between calls, so they work in any order.
 */
#include "settings/windowplacement.h"

#include <algorithm>

namespace settings {

namespace {

// A strip without height or width would meet no screen at all; the edge
// itself counts.
QRectF titleBarOf(float left, float top, float width, float titleBarHeight)
{
    return QRectF(double(left), double(top), std::max(double(width), 1.0), std::max(double(titleBarHeight), 1.0));
}

// value moved as little as it takes into [low, high]; low when they cross.
double clamped(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

bool TitleBarOnAScreen(float left, float top, float width, float titleBarHeight, const QList<QRectF> &screens)
{
    // Tested first because ScreenOfTitleBar gives -1 for an empty list, which would count as off
    // screen.
    return screens.isEmpty() || ScreenOfTitleBar(left, top, width, titleBarHeight, screens) >= 0;
}

qsizetype ScreenOfTitleBar(float left, float top, float width, float titleBarHeight, const QList<QRectF> &screens)
{
    const QRectF titleBar = titleBarOf(left, top, width, titleBarHeight);
    qsizetype best = -1;
    double bestArea = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (!screens[i].intersects(titleBar))
            continue;
        const QRectF shared = screens[i].intersected(titleBar);
        // The floor keeps a sliver of overlap above the starting bestArea of 0, so a screen that
        // meets the strip is not passed over.
        const double area = std::max(shared.width() * shared.height(), 1e-9);
        // Strictly greater, so on a tie the earlier screen stays.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

bool FitsWithin(const QSizeF &size, const QRectF &area)
{
    return size.width() <= area.width() && size.height() <= area.height();
}

QRectF FittedInto(const QRectF &window, const QSizeF &smallest, const QRectF &area)
{
    // The minimum is applied last, so it wins over the area.
    const double width = std::max(std::min(window.width(), area.width()), smallest.width());
    const double height = std::max(std::min(window.height(), area.height()), smallest.height());
    // For an area from 0 to 1000 and a window at 900 of width 300, the highest left is 700, so it
    // moves there. At width 1200 that limit is -200, and left becomes 0.
    const double left = clamped(window.left(), area.left(), area.left() + area.width() - width);
    const double top = clamped(window.top(), area.top(), area.top() + area.height() - height);
    return QRectF(left, top, width, height);
}

} // namespace settings
