/*
 * Applies the numbers of one SGR sequence to a TextStyle in place. applySgr walks the parameters
 * from left to right, so a later code overrides an earlier one. At 38, 48 and 58 it hands over to
 * extendedColor, which reports through next where the colour's own numbers end, and the walk
 * resumes there. A colour that is cut short or out of range still uses up its parameters but
 * changes nothing.
 */
#include "panetext/sgr.h"

#include <algorithm>
#include <optional>

namespace panetext {

namespace {

// A value over 255 makes the colour invalid: nothing changes.
std::optional<TerminalColor> indexed(int index)
{
    if (index > 255)
        return std::nullopt;
    return TerminalColor::indexed(index);
}

std::optional<TerminalColor> rgb(int red, int green, int blue)
{
    if (red > 255 || green > 255 || blue > 255)
        return std::nullopt;
    return TerminalColor::rgb(red, green, blue);
}

// The colour of an extended colour parameter (38, 48 or 58) that starts at
// index first; sets next to the index after the parameters it used.
std::optional<TerminalColor> extendedColor(const ControlParameters &p, int first, int *next)
{
    // An empty or absent number reads as 0, so the range checks above need no lower bound.
    const auto at = [&](int i) { return p.value(i, 0); };
    // The colon form keeps its values as sub-parameters of the one parameter.
    int end = first + 1;
    while (end < p.count && p.subParameter[size_t(end)])
        ++end;
    if (end > first + 1) {
        *next = end;
        const int kind = at(first + 1);
        if (kind == 5 && end - first >= 3)
            return indexed(at(first + 2));
        // 38:2:R:G:B, or 38:2:colour-space:R:G:B as the standard writes it.
        if (kind == 2 && end - first >= 5) {
            // 38:2:10:20:30 spans five parameters and red is the third; 38:2::10:20:30 spans six,
            // the empty colour space among them, and red is the fourth.
            const int r = end - first >= 6 ? first + 3 : first + 2;
            return rgb(at(r), at(r + 1), at(r + 2));
        }
        return std::nullopt;
    }
    const int kind = at(first + 1);
    // Semicolon form: in 38;5;208;1 next becomes 3, so the 1 is then read as bold. The min keeps
    // next within count when the sequence ends early, as in 38;5.
    if (kind == 5) {
        *next = std::min(p.count, first + 3);
        if (first + 2 < p.count)
            return indexed(at(first + 2));
    } else if (kind == 2) {
        *next = std::min(p.count, first + 5);
        if (first + 4 < p.count)
            return rgb(at(first + 2), at(first + 3), at(first + 4));
    } else {
        *next = std::min(p.count, first + 2);
    }
    return std::nullopt;
}

} // namespace

void applySgr(TextStyle &style, const ControlParameters &p)
{
    if (p.count == 0) {
        style = TextStyle();
        return;
    }
    for (int i = 0; i < p.count;) {
        // An empty number counts as 0, so ;1 resets the style before it turns bold on.
        const int code = p.value(i, 0);
        int next = i + 1;
        // Sub-parameters belong to the parameter before them.
        while (next < p.count && p.subParameter[size_t(next)] && code != 38 && code != 48 && code != 58)
            ++next;
        switch (code) {
        case 0: style = TextStyle(); break;
        case 1: style.set(TextStyle::Bold, true); break;
        case 2: style.set(TextStyle::Faint, true); break;
        case 3: style.set(TextStyle::Italic, true); break;
        // 4:0 turns the underline off; 4 alone, 4:3 and an empty sub-parameter turn it on.
        case 4: style.set(TextStyle::Underline, !(next > i + 1 && p.value(i + 1, 1) == 0)); break;
        case 7: style.set(TextStyle::Inverse, true); break;
        case 8: style.set(TextStyle::Conceal, true); break;
        case 9: style.set(TextStyle::Strikeout, true); break;
        case 21: style.set(TextStyle::Underline, true); break; // doubly underlined
        case 22:
            style.set(TextStyle::Bold, false);
            style.set(TextStyle::Faint, false);
            break;
        case 23: style.set(TextStyle::Italic, false); break;
        case 24: style.set(TextStyle::Underline, false); break;
        case 27: style.set(TextStyle::Inverse, false); break;
        case 28: style.set(TextStyle::Conceal, false); break;
        case 29: style.set(TextStyle::Strikeout, false); break;
        case 39: style.foreground = TerminalColor(); break;
        case 49: style.background = TerminalColor(); break;
        // 58 is read only to move past its numbers: otherwise the last one of 58;5;1 would turn
        // bold on.
        case 38:
        case 48:
        case 58:
            if (const auto color = extendedColor(p, i, &next)) {
                if (code == 38)
                    style.foreground = *color;
                else if (code == 48)
                    style.background = *color;
            }
            break;
        default:
            // Bright colours follow the eight basic ones in the palette: 94 gives index 94 - 90 +
            // 8 = 12.
            if (code >= 30 && code <= 37)
                style.foreground = TerminalColor::indexed(code - 30);
            else if (code >= 40 && code <= 47)
                style.background = TerminalColor::indexed(code - 40);
            else if (code >= 90 && code <= 97)
                style.foreground = TerminalColor::indexed(code - 90 + 8);
            else if (code >= 100 && code <= 107)
                style.background = TerminalColor::indexed(code - 100 + 8);
            break;
        }
        i = std::max(next, i + 1);
    }
}

} // namespace panetext
