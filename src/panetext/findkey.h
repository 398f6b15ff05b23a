#pragma once

#include "codec/utf8.h"

#include <QtGlobal>
#include <qnamespace.h>

// What the search compares: every character as the pane shows it (controls
// except the tab as their symbols), folded when the search ignores case.
// Both the text and the query are reduced to such keys.
namespace panetext::findkey {

// A line break, or a byte that starts no character: equal to no query key.
inline constexpr char32_t kNever = 0xFFFFFFFF;

inline constexpr char32_t kC0End = 0x20; // C0 controls: [0, kC0End)
inline constexpr char32_t kDelete = 0x7F;
inline constexpr char32_t kC1First = 0x80; // C1 controls: [kC1First, kC1End)
inline constexpr char32_t kC1End = 0xA0;

inline constexpr char32_t kControlPictures = 0x2400; // U+2400 + c shows C0 control c
inline constexpr char32_t kDeletePicture = 0x2421;
inline constexpr char32_t kC1Picture = 0x2426; // C1 controls share one symbol

// The character the pane shows for codePoint.
constexpr char32_t shown(char32_t codePoint)
{
    if (codePoint < kC0End && codePoint != U'\t')
        return kControlPictures + codePoint;
    if (codePoint == kDelete)
        return kDeletePicture;
    if (codePoint >= kC1First && codePoint < kC1End)
        return kC1Picture;
    return codePoint;
}

char32_t keyOf(char32_t codePoint, Qt::CaseSensitivity sensitivity);

struct TextChar
{
    char32_t key;
    int length; // bytes
};

TextChar multiByteCharAt(const char *data, qsizetype size, qsizetype offset, Qt::CaseSensitivity sensitivity);

// The key and length of the character at offset < size. An LF, and a CR
// right before one, are line breaks.
inline TextChar textCharAt(const char *data, qsizetype size, qsizetype offset, Qt::CaseSensitivity sensitivity)
{
    const auto byte = uchar(data[offset]);
    if (byte >= 0x80)
        return multiByteCharAt(data, size, offset, sensitivity);
    if (byte == '\n' || (byte == '\r' && offset + 1 < size && data[offset + 1] == '\n'))
        return {kNever, 1};
    if (sensitivity == Qt::CaseInsensitive && byte >= 'A' && byte <= 'Z')
        return {char32_t(byte + ('a' - 'A')), 1};
    return {shown(byte), 1};
}

// The start of the character that ends at offset > 0.
inline qsizetype previousCharStart(const char *data, qsizetype offset)
{
    return codec::utf8::characterStart(data, offset, offset - 1);
}

} // namespace panetext::findkey
