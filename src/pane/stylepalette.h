#pragma once

#include "panetext/textstyle.h"

#include <QColor>
#include <QTextCharFormat>

namespace pane {

// How styled text looks on the pane. The 16 named colours come from a
// palette made for a light background, 256-colour and 24-bit colours are
// as given; a colour drawn as text on the pane's own background is darkened
// towards the pane's text colour until it reads (a contrast of 4.5:1), so
// yellow and white text stay legible on the white pane. Bold is the bold
// weight of the pane's font; faint text is mixed towards its background.
class StylePalette
{
public:
    void setColors(const QColor &text, const QColor &background);

    // What a run in style draws differently from plain text.
    QTextCharFormat format(const panetext::TextStyle &style) const;
    QColor colorOf(panetext::TerminalColor color) const;

private:
    QColor readableOnBackground(const QColor &color) const;

    QColor m_text = Qt::black;
    QColor m_background = Qt::white;
};

} // namespace pane
