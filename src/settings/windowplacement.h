#pragma once

#include <QList>
#include <QRectF>

namespace settings {

// True when some part of a window's title bar lies on one of the screens:
// the strip of titleBarHeight along the top edge of a window of that width
// whose top-left corner is at left, top. All in twips. With no screen known
// there is nothing to hold it against, and it counts as shown.
bool TitleBarOnAScreen(float left, float top, float width, float titleBarHeight, const QList<QRectF> &screens);

} // namespace settings
