#pragma once

#include "panetext/textstyle.h"

#include <array>

namespace panetext {

// The parameters of a control sequence, ESC [ 1 ; 38 : 5 : 208 m: numbers
// separated by semicolons, each with sub-parameters after colons. An empty
// number is -1; values saturate; parameters past the 32nd are dropped.
struct ControlParameters
{
    static constexpr int kMax = 32;
    static constexpr int kMaxValue = 65535;

    int count = 0;
    // The first count values and flags are set.
    std::array<int, kMax> values{};
    // Whether value i followed the one before it after a colon.
    std::array<bool, kMax> subParameter{};

    int value(int i, int fallback) const { return i < count && values[size_t(i)] >= 0 ? values[size_t(i)] : fallback; }
};

// Applies Select Graphic Rendition (ESC [ ... m): the 8 and 16 colours,
// 256 colours and 24-bit colours in both the semicolon and the colon form,
// foreground and background, bold, faint, italic, underline, inverse,
// strikeout, conceal and their resets. A colour value over 255 leaves the
// colour as it was. Blinking, fonts, overline and the underline colour
// change nothing here; their parameters are skipped whole, so what follows
// them reads right.
void applySgr(TextStyle &style, const ControlParameters &parameters);

} // namespace panetext
