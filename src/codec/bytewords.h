#pragma once

#include <QtEndian>
#include <QtGlobal>

#include <cstring>

// Eight bytes at a time: each mask helper sets the high bit of every byte
// that matches, exactly, so bit positions name byte positions.
namespace codec::bytewords {

constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHigh = 0x8080808080808080ULL;
constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;

constexpr quint64 zeroBytes(quint64 x)
{
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

constexpr quint64 bytesEqual(quint64 x, unsigned char c)
{
    return zeroBytes(x ^ (kOnes * c));
}

// Number of bytes whose high bit is set in a mask from the helpers above; a
// multiply, as std::popcount is a library call without a POPCNT target.
constexpr int countMarked(quint64 mask)
{
    return int(((mask >> 7) * kOnes) >> 56);
}

// Full words load with a fixed-size copy, which compiles to one move; only
// the last, partial word takes the general copy.
inline quint64 loadWord(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return qFromLittleEndian(w);
}

inline quint64 loadTail(const char *p, qsizetype available)
{
    quint64 w = 0;
    std::memcpy(&w, p, size_t(available));
    return qFromLittleEndian(w);
}

// Calls visit(offset, word, validBits) for each eight bytes of data.
template <typename Visit>
void forEachWord(const char *data, qsizetype size, Visit visit)
{
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8)
        visit(at, loadWord(data + at), ~quint64(0));
    if (at < size)
        visit(at, loadTail(data + at, size - at), (quint64(1) << (8 * (size - at))) - 1);
}

inline qsizetype countByte(const char *data, qsizetype size, unsigned char c)
{
    qsizetype count = 0;
    forEachWord(data, size, [&](qsizetype, quint64 w, quint64 validBits) {
        count += countMarked(bytesEqual(w, c) & validBits);
    });
    return count;
}

} // namespace codec::bytewords
