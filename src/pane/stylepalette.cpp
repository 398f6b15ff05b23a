/*
 * Resolves a terminal text style into the character format the pane draws. format() works in a
 * fixed order: default colours are filled in, inverse swaps them, text on the pane's own
 * background is made readable, and faint and conceal then change the result. The colours given to
 * setColors() serve as the defaults, as what contrast is measured against and as the colour that
 * unreadable text is mixed towards.
 */
#include "pane/stylepalette.h"

#include <QFont>

#include <array>
#include <cmath>

namespace pane {

namespace {

using panetext::TerminalColor;
using panetext::TextStyle;

// The 16 named colours, normal then bright, for a white background: the
// normal ones read on white as they are; the bright ones and the whites are
// light, for backgrounds, and are darkened when they are text on the pane.
constexpr std::array<QRgb, 16> kNamedColors{
    0x000000, 0xC01C28, 0x1A7F37, 0x9A6700, 0x0550AE, 0x8250DF, 0x1B7C83, 0xD0D7DE,
    0x57606A, 0xCF222E, 0x2DA44E, 0xBF8700, 0x218BFF, 0xA475F9, 0x3192AA, 0xFFFFFF,
};
constexpr double kReadableContrast = 4.5;

// Expects an index from 0 to 255: named colours first, then the cube, then a ramp of greys.
QRgb indexedRgb(int index)
{
    if (index < 16)
        return kNamedColors[size_t(index)];
    if (index < 232) {
        // The 6 x 6 x 6 colour cube.
        static constexpr std::array<int, 6> levels{0, 95, 135, 175, 215, 255};
        // The cube index is a number of three base-6 digits: 208 gives 192, digits 5, 2 and 0, and
        // so the levels 255, 135 and 0.
        const int i = index - 16;
        return qRgb(levels[size_t(i / 36)], levels[size_t(i / 6 % 6)], levels[size_t(i % 6)]);
    }
    // The ramp runs from 8 at index 232 to 238 at index 255.
    const int grey = 8 + 10 * (index - 232);
    return qRgb(grey, grey, grey);
}

// Relative luminance from 0 to 1: each channel is made linear before the weights apply, as sRGB
// values do not grow in step with light.
double luminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mix(const QColor &from, const QColor &to, double amount)
{
    const auto blend = [&](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(float(blend(from.redF(), to.redF())), float(blend(from.greenF(), to.greenF())),
                            float(blend(from.blueF(), to.blueF())));
}

} // namespace

void StylePalette::setColors(const QColor &text, const QColor &background)
{
    m_text = text;
    m_background = background;
}

QColor StylePalette::colorOf(TerminalColor color) const
{
    switch (color.kind()) {
    case TerminalColor::Kind::Indexed:
        return QColor::fromRgb(indexedRgb(color.index()));
    case TerminalColor::Kind::Rgb:
        return QColor(color.red(), color.green(), color.blue());
    case TerminalColor::Kind::Default:
        break;
    }
    return m_text;
}

QColor StylePalette::readableOnBackground(const QColor &color) const
{
    QColor readable = color;
    // Each step mixes from the original colour, so step 3 is exactly 30 percent and not a mix of
    // mixes. Step 10 is the text colour itself, where the loop ends whatever its contrast.
    for (int step = 1; step <= 10 && contrast(readable, m_background) < kReadableContrast; ++step)
        readable = mix(color, m_text, step / 10.0);
    return readable;
}

QTextCharFormat StylePalette::format(const TextStyle &style) const
{
    QTextCharFormat format;
    const bool inverse = style.has(TextStyle::Inverse);
    QColor foreground = style.foreground.isDefault() ? m_text : colorOf(style.foreground);
    // colorOf() answers a default colour with the text colour, so a default background has to be
    // resolved here.
    QColor background = style.background.isDefault() ? m_background : colorOf(style.background);
    if (inverse)
        std::swap(foreground, background);
    const bool onPaneBackground = !inverse && style.background.isDefault();
    if (onPaneBackground && !style.foreground.isDefault())
        foreground = readableOnBackground(foreground);
    if (style.has(TextStyle::Faint))
        foreground = mix(foreground, background, 0.45);
    // Comes after every other change to the foreground, so that it equals the final background,
    // swapped or not.
    if (style.has(TextStyle::Conceal))
        foreground = background; // hidden, as a terminal hides it
    // Text that ends up in the pane's own colour leaves the foreground unset.
    if (foreground != m_text)
        format.setForeground(foreground);
    if (!onPaneBackground)
        format.setBackground(background);
    if (style.has(TextStyle::Bold))
        format.setFontWeight(QFont::Bold);
    if (style.has(TextStyle::Italic))
        format.setFontItalic(true);
    if (style.has(TextStyle::Underline))
        format.setFontUnderline(true);
    if (style.has(TextStyle::Strikeout))
        format.setFontStrikeOut(true);
    return format;
}

} // namespace pane
