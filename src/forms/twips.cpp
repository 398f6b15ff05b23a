/*
 * Converts between twips and pixels with the primary screen's logical dpi, asked for on each call,
 * so a change of dpi counts from the next conversion. The two axes have a factor each, and the
 * other conversions here go through them.
 */
#include "forms/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace forms {

namespace {

constexpr float kTwipsPerInch = 1440.0f;

QScreen *screen()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

float TwipsPerPixelX()
{
    const QScreen *s = screen();
    // Without a screen 96 dpi is assumed: 1440 / 96 = 15.
    return s ? kTwipsPerInch / float(s->logicalDotsPerInchX()) : 15.0f;
}

float TwipsPerPixelY()
{
    const QScreen *s = screen();
    return s ? kTwipsPerInch / float(s->logicalDotsPerInchY()) : 15.0f;
}

int TwipsToPixelsX(float twips)
{
    return int(std::lround(twips / TwipsPerPixelX()));
}

int TwipsToPixelsY(float twips)
{
    return int(std::lround(twips / TwipsPerPixelY()));
}

QRect TwipsToPixels(float left, float top, float width, float height)
{
    // Each value is rounded by itself: at 15 twips a pixel, left 7 and width 7 both give 0, though
    // the right edge at 14 would give 1.
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

float PixelsToTwipsXf(int pixels)
{
    return float(pixels) * TwipsPerPixelX();
}

float PixelsToTwipsYf(int pixels)
{
    return float(pixels) * TwipsPerPixelY();
}

float ScreenWidthTwips()
{
    const QScreen *s = screen();
    return s ? PixelsToTwipsXf(s->geometry().width()) : 0.0f;
}

float ScreenHeightTwips()
{
    const QScreen *s = screen();
    return s ? PixelsToTwipsYf(s->geometry().height()) : 0.0f;
}

bool WindowPositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QList<QRectF> ScreensTwips()
{
    QList<QRectF> screens;
    for (const QScreen *s : QGuiApplication::screens()) {
        // The primary screen's factors serve for every screen, so the rectangles share one scale.
        const QRect g = s->geometry();
        screens.append(QRectF(PixelsToTwipsXf(g.x()), PixelsToTwipsYf(g.y()), PixelsToTwipsXf(g.width()),
                              PixelsToTwipsYf(g.height())));
    }
    return screens;
}

} // namespace forms
