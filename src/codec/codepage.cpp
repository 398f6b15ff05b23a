#include "codec/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace codec {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kReplacement[] = "\xEF\xBF\xBD";

enum class Kind { Valid, Invalid, Cut };

struct Unit
{
    Kind kind;
    int length; // of a valid sequence; 1 for an invalid byte
};

// The sequence starting at p: well-formed, not (its first byte is then
// replaced), or a well-formed start that end cuts short.
Unit unitAt(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = *p;
    if (b < 0x80)
        return {Kind::Valid, 1};
    int length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // overlong
        else if (b == 0xED)
            high = 0x9F; // surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90; // overlong
        else if (b == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return {Kind::Invalid, 1};
    }
    for (int i = 1; i < length; ++i) {
        if (p + i == end)
            return {Kind::Cut, i};
        const unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80)
            return {Kind::Invalid, 1};
    }
    return {Kind::Valid, length};
}

Unit unitAt(const char *p, const char *end)
{
    return unitAt(reinterpret_cast<const unsigned char *>(p), reinterpret_cast<const unsigned char *>(end));
}

// Skips ASCII eight bytes at a time: command output is mostly ASCII.
const char *skipAscii(const char *p, const char *end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

bool isByteOrderMark(const char *p, const Unit &unit)
{
    return unit.kind == Kind::Valid && unit.length == 3 && std::memcmp(p, kByteOrderMark, 3) == 0;
}

} // namespace

bool isValidUtf8(const char *data, qsizetype size)
{
    const char *p = data;
    const char *end = data + size;
    while ((p = skipAscii(p, end)) < end) {
        const Unit unit = unitAt(p, end);
        if (unit.kind != Kind::Valid)
            return false;
        p += unit.length;
    }
    return true;
}

// Feeds the first bytes of a piece to the sequence held back from the last
// one until it is decided; returns how many bytes of the piece it took.
qsizetype Utf8Stream::completeHeld(QByteArrayView bytes, QByteArray &out)
{
    char joined[4];
    std::memcpy(joined, m_held, size_t(m_heldSize));
    qsizetype taken = 0;
    for (int size = m_heldSize; taken < bytes.size(); ++taken) {
        joined[size++] = bytes[taken];
        const Unit unit = unitAt(joined, joined + size);
        if (unit.kind == Kind::Cut)
            continue;
        if (unit.kind == Kind::Valid) {
            if (!(m_atStart && isByteOrderMark(joined, unit)))
                out.append(joined, size);
            ++taken;
        } else {
            // Each byte before the one that broke the sequence is replaced;
            // that one is looked at again as the start of the next sequence.
            for (int i = 0; i < size - 1; ++i)
                out.append(kReplacement, 3);
        }
        m_atStart = false;
        m_heldSize = 0;
        return taken;
    }
    std::memcpy(m_held, joined, size_t(m_heldSize + taken));
    m_heldSize += int(taken);
    return taken;
}

void Utf8Stream::decode(QByteArrayView bytes, QByteArray &out)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    if (m_heldSize > 0) {
        p += completeHeld(bytes, out);
        if (m_heldSize > 0)
            return;
    }
    if (m_atStart && p < end) {
        const Unit unit = unitAt(p, end);
        if (unit.kind != Kind::Cut) {
            m_atStart = false;
            if (isByteOrderMark(p, unit))
                p += 3;
        }
    }
    const char *runStart = p;
    while ((p = skipAscii(p, end)) < end) {
        const Unit unit = unitAt(p, end);
        if (unit.kind == Kind::Valid) {
            p += unit.length;
            continue;
        }
        out.append(runStart, p - runStart);
        if (unit.kind == Kind::Cut) {
            m_heldSize = int(end - p);
            std::memcpy(m_held, p, size_t(m_heldSize));
            return;
        }
        out.append(kReplacement, 3);
        runStart = ++p;
    }
    out.append(runStart, end - runStart);
}

bool Utf8Stream::takeUnchanged(QByteArrayView bytes)
{
    if (m_heldSize > 0 || bytes.isEmpty() || !isValidUtf8(bytes.data(), bytes.size()))
        return false;
    if (m_atStart) {
        if (bytes.startsWith(kByteOrderMark))
            return false;
        m_atStart = false;
    }
    return true;
}

void Utf8Stream::finish(QByteArray &out)
{
    for (int i = 0; i < m_heldSize; ++i)
        out.append(kReplacement, 3);
    if (m_heldSize > 0)
        m_atStart = false;
    m_heldSize = 0;
}

qsizetype Utf8Stream::inputFor(QByteArrayView bytes, qsizetype outputSize) const
{
    // One unit at a time over the held bytes and bytes: a valid sequence
    // stands for itself, a replacement for one byte, a skipped mark for none.
    QByteArray input(m_held, m_heldSize);
    input.append(bytes.data(), bytes.size());
    const char *begin = input.constData();
    const char *p = begin;
    const char *end = begin + input.size();
    bool atStart = m_atStart;
    qsizetype produced = 0;
    while (p < end && produced < outputSize) {
        const Unit unit = unitAt(p, end);
        if (unit.kind == Kind::Cut)
            break;
        if (atStart) {
            atStart = false;
            if (isByteOrderMark(p, unit)) {
                p += 3;
                continue;
            }
        }
        produced += unit.kind == Kind::Valid ? unit.length : 3;
        p += unit.length;
    }
    return (p - begin) - m_heldSize;
}

QByteArray toValidUtf8(QByteArray bytes)
{
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, 3);
    if (isValidUtf8(bytes.constData(), bytes.size()))
        return bytes;
    // Rare path, through the stream; the mark is gone, so it skips no second one.
    Utf8Stream stream(false);
    QByteArray valid;
    valid.reserve(bytes.size() + bytes.size() / 4);
    stream.decode(bytes, valid);
    stream.finish(valid);
    return valid;
}

} // namespace codec
