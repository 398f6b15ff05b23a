#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace settings {

// True when some part of a window's title bar lies on one of the screens:
// the strip of titleBarHeight along the top edge of a window of that width
// whose top-left corner is at left, top. All in twips. With no screen known
// there is nothing to hold it against, and it counts as shown.
bool TitleBarOnAScreen(float left, float top, float width, float titleBarHeight, const QList<QRectF> &screens);

// The index of the screen that holds the most of that title bar, or -1 when
// none holds any of it.
qsizetype ScreenOfTitleBar(float left, float top, float width, float titleBarHeight, const QList<QRectF> &screens);

// True when a window of that size lies within area.
bool FitsWithin(const QSizeF &size, const QRectF &area);

// window made no larger than area, but never smaller than smallest, then
// moved as little as it takes to lie within area; where it is larger than
// area even so, its top-left corner is at area's.
QRectF FittedInto(const QRectF &window, const QSizeF &smallest, const QRectF &area);

} // namespace settings
