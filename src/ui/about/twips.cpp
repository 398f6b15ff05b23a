/*
 * Turns twips into whole pixels of the primary screen, each axis by its own dpi and rounded to the
 * nearest.
 */
#include "ui/about/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace twips {

double TwipsPerPixelX()
{
    // At 96 dpi this gives 15, so 5055 twips make 337 pixels. A primary screen must exist.
    return 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

double TwipsPerPixelY()
{
    return 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

int ToPixelsX(double length)
{
    return int(std::lround(length / TwipsPerPixelX()));
}

int ToPixelsY(double length)
{
    return int(std::lround(length / TwipsPerPixelY()));
}

QRect ToPixels(double left, double top, double width, double height)
{
    // Position and size are rounded separately.
    return QRect(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

} // namespace twips
