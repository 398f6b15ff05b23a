#pragma once

#include <QRect>

// Design geometry is kept in twips; these turn it into pixels of the primary
// screen, at 1440 / its logical dpi twips per pixel.
namespace twips {

double TwipsPerPixelX();
double TwipsPerPixelY();
int ToPixelsX(double length);
int ToPixelsY(double length);
QRect ToPixels(double left, double top, double width, double height);

} // namespace twips
