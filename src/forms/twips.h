#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

// Geometry in twips: 1440 to the inch, so 15 to a pixel at 96 dpi and 12 at
// 120 dpi. Design geometry stays in twips and is converted where it meets Qt.
namespace forms {

float TwipsPerPixelX();
float TwipsPerPixelY();

// twips / twips-per-pixel, rounded.
int TwipsToPixelsX(float twips);
int TwipsToPixelsY(float twips);

// A rectangle given in twips, in pixels.
QRect TwipsToPixels(float left, float top, float width, float height);

float PixelsToTwipsXf(int pixels);
float PixelsToTwipsYf(int pixels);

// The whole screen, taskbar included.
float ScreenWidthTwips();
float ScreenHeightTwips();

// Whether the window system tells and sets where a window stands; a
// Wayland compositor does neither.
bool WindowPositionsKnown();

// Every screen, whole, in the virtual desktop's coordinates.
QList<QRectF> ScreensTwips();

} // namespace forms
