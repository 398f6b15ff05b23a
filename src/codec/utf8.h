#pragma once

#include <QtGlobal>

// Byte stepping over UTF-8 and counting of the UTF-16 units it decodes to,
// as QString and the accessibility interface count them. The input is valid
// UTF-8 (see codepage.h); offsets are byte offsets.
namespace codec::utf8 {

inline bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The UTF-16 units a byte adds: one for each lead byte, a second for the lead
// of a four-byte sequence (a surrogate pair), none for a continuation byte.
inline qsizetype utf16UnitsOf(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return ((b & 0xC0) != 0x80 ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
}

// The UTF-16 units of the bytes [begin, end).
inline qsizetype utf16Units(const char *begin, const char *end)
{
    qsizetype units = 0;
    for (const char *p = begin; p < end; ++p)
        units += utf16UnitsOf(*p);
    return units;
}

// The offset after the character that starts at offset (offset < size).
inline qsizetype nextCharacter(const char *bytes, qsizetype size, qsizetype offset)
{
    ++offset;
    while (offset < size && isContinuation(bytes[offset]))
        ++offset;
    return offset;
}

// The start of the character that holds offset; offset itself at a
// character's start or at the end.
inline qsizetype characterStart(const char *bytes, qsizetype size, qsizetype offset)
{
    while (offset > 0 && offset < size && isContinuation(bytes[offset]))
        --offset;
    return offset;
}

// The first character start at or after offset.
inline qsizetype characterStartAfter(const char *bytes, qsizetype size, qsizetype offset)
{
    while (offset < size && isContinuation(bytes[offset]))
        ++offset;
    return offset;
}

// The offset reached from begin after units UTF-16 units, never past end;
// a count that ends inside a surrogate pair goes past the whole character.
inline qsizetype advanceUtf16(const char *bytes, qsizetype begin, qsizetype end, qsizetype units)
{
    qsizetype at = begin;
    while (units > 0 && at < end) {
        units -= static_cast<unsigned char>(bytes[at]) >= 0xF0 ? 2 : 1;
        at = nextCharacter(bytes, end, at);
    }
    return at;
}

// Decodes the character that starts at p (p < end) and returns its length in
// bytes; a sequence cut short by end reads its missing bytes as zero bits.
inline int decode(const char *p, const char *end, char32_t *codePoint)
{
    const auto b0 = static_cast<unsigned char>(*p);
    const auto cont = [&](int i) {
        return p + i < end ? char32_t(static_cast<unsigned char>(p[i]) & 0x3F) : char32_t(0);
    };
    if (b0 < 0x80) {
        *codePoint = b0;
        return 1;
    }
    if (b0 < 0xE0) {
        *codePoint = (char32_t(b0 & 0x1F) << 6) | cont(1);
        return 2;
    }
    if (b0 < 0xF0) {
        *codePoint = (char32_t(b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
        return 3;
    }
    *codePoint = (char32_t(b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    return 4;
}

} // namespace codec::utf8
