/*
 * Measures text in columns of the pane's grid. advance() walks UTF-8 bytes and keeps a running
 * column: ASCII is counted without decoding, tabs jump to the next stop, and the rest is decoded
 * and passed to widthOf(), which combines Unicode categories with a table of wide ranges.
 */
#include "panetext/columns.h"

#include "codec/utf8.h"

#include <QChar>

#include <algorithm>
#include <array>

namespace panetext::columns {

namespace {

// Both ends are included.
struct Range
{
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth blocks, sorted.
constexpr std::array kWideRanges{
    Range{0x1100, 0x115F},   Range{0x231A, 0x231B},   Range{0x2329, 0x232A},
    Range{0x23E9, 0x23EC},   Range{0x23F0, 0x23F0},   Range{0x23F3, 0x23F3},
    Range{0x25FD, 0x25FE},   Range{0x2614, 0x2615},   Range{0x2648, 0x2653},
    Range{0x267F, 0x267F},   Range{0x2693, 0x2693},   Range{0x26A1, 0x26A1},
    Range{0x26AA, 0x26AB},   Range{0x26BD, 0x26BE},   Range{0x26C4, 0x26C5},
    Range{0x26CE, 0x26CE},   Range{0x26D4, 0x26D4},   Range{0x26EA, 0x26EA},
    Range{0x26F2, 0x26F3},   Range{0x26F5, 0x26F5},   Range{0x26FA, 0x26FA},
    Range{0x26FD, 0x26FD},   Range{0x2705, 0x2705},   Range{0x270A, 0x270B},
    Range{0x2728, 0x2728},   Range{0x274C, 0x274C},   Range{0x274E, 0x274E},
    Range{0x2753, 0x2755},   Range{0x2757, 0x2757},   Range{0x2795, 0x2797},
    Range{0x27B0, 0x27B0},   Range{0x27BF, 0x27BF},   Range{0x2B1B, 0x2B1C},
    Range{0x2B50, 0x2B50},   Range{0x2B55, 0x2B55},   Range{0x2E80, 0x303E},
    Range{0x3041, 0x33FF},   Range{0x3400, 0x4DBF},   Range{0x4E00, 0x9FFF},
    Range{0xA000, 0xA4CF},   Range{0xA960, 0xA97F},   Range{0xAC00, 0xD7A3},
    Range{0xF900, 0xFAFF},   Range{0xFE10, 0xFE19},   Range{0xFE30, 0xFE6F},
    Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},   Range{0x16FE0, 0x18CFF},
    Range{0x1B000, 0x1B2FF}, Range{0x1F004, 0x1F004}, Range{0x1F0CF, 0x1F0CF},
    Range{0x1F18E, 0x1F18E}, Range{0x1F191, 0x1F19A}, Range{0x1F200, 0x1F2FF},
    Range{0x1F300, 0x1F64F}, Range{0x1F680, 0x1F6FF}, Range{0x1F7E0, 0x1F7EB},
    Range{0x1F90C, 0x1F9FF}, Range{0x1FA70, 0x1FAFF}, Range{0x20000, 0x3FFFD},
};

// Finds the first range that starts after c, so only the one before it can hold c. This needs the
// table sorted and free of overlaps. For 0x2330 the candidate is 0x2329 to 0x232A, which ends too
// early, so it is not wide.
bool isWide(char32_t c)
{
    const auto it = std::upper_bound(kWideRanges.begin(), kWideRanges.end(), c,
                                     [](char32_t value, const Range &r) { return value < r.first; });
    return it != kWideRanges.begin() && c <= std::prev(it)->last;
}

} // namespace

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

int widthOf(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return 1;
    if (isControl(c))
        return 1; // its placeholder
    // Categories are checked before the wide table because some marks lie inside wide ranges:
    // U+3099 is within 0x3041 to 0x33FF but combines with the character before it and takes no
    // column.
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    return isWide(c) ? 2 : 1;
}

// The start column matters because of tabs: "ab", a tab and "c" take 9 columns from column 0, but
// 11 from column 6, where the tab goes from 8 to 16. A line feed counts as one column, like other
// control characters.
qsizetype advance(const char *begin, const char *end, qsizetype startColumn)
{
    qsizetype column = startColumn;
    const char *p = begin;
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80 && b != '\t') {
            // A printable character, or a control character's placeholder.
            ++column;
            ++p;
        } else if (b == '\t') {
            column = nextTabStop(column);
            ++p;
        } else {
            char32_t c;
            // The loop moves on by the length decode() returns, so it relies on that being at
            // least 1.
            p += codec::utf8::decode(p, end, &c);
            column += widthOf(c);
        }
    }
    return column - startColumn;
}

} // namespace panetext::columns
