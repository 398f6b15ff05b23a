#include "platform/codepage.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Length of the well-formed sequence starting at p, or 0 when it is not one.
qsizetype sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = *p;
    const auto cont = [&](qsizetype i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (b == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (b == 0xED && p[1] >= 0xA0)
            return 0; // surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (b == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (b == 0xF4 && p[1] >= 0x90)
            return 0; // beyond U+10FFFF
        return 4;
    }
    return 0;
}

} // namespace

bool isValidUtf8(const char *data, qsizetype size)
{
    auto p = reinterpret_cast<const unsigned char *>(data);
    const auto end = p + size;
    while (p < end) {
        // Skip ASCII eight bytes at a time: command output is mostly ASCII.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const qsizetype n = sequenceLength(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

QByteArray toValidUtf8(QByteArray bytes)
{
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, 3);
    if (isValidUtf8(bytes.constData(), bytes.size()))
        return bytes;
    // Rare path: let Qt's decoder place the replacement characters.
    return QString::fromUtf8(bytes).toUtf8();
}

} // namespace platform
