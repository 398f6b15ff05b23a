/*
 * Translates between byte offsets in UTF-8 text and offsets in UTF-16 units without scanning from
 * the start each time. The first lookup builds a table of the units ahead of each block of kBlock
 * bytes; later ones pick a block and count only inside it. ASCII text needs no table, as both
 * offsets are equal. Call reset first, and again when the bytes change, because only a pointer to
 * them is kept.
 */
#include "ui/outputpane/utf16index.h"

#include <algorithm>

namespace {

// A lead byte starts a character; a four-byte character is a surrogate pair.
qsizetype unitsOfByte(unsigned char b)
{
    // C3 A9 counts 1 + 0, one unit; F0 9F 98 80 counts 2 + 0 + 0 + 0, a surrogate pair.
    return ((b & 0xC0) != 0x80 ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
}

} // namespace

void Utf16Index::reset(const QByteArray *bytes, bool allAscii)
{
    m_bytes = bytes;
    m_allAscii = allAscii;
    m_blockUnits.clear();
    m_blockUnits.shrink_to_fit();
    // -1 marks the table as not built yet.
    m_totalUnits = allAscii ? bytes->size() : -1;
}

qsizetype Utf16Index::unitsBetween(qsizetype from, qsizetype to) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes->constData());
    qsizetype units = 0;
    for (qsizetype i = from; i < to; ++i)
        units += unitsOfByte(p[i]);
    return units;
}

void Utf16Index::ensureBuilt() const
{
    if (m_totalUnits >= 0)
        return;
    const qsizetype size = m_bytes->size();
    m_blockUnits.reserve(size_t(size / kBlock + 1));
    qsizetype units = 0;
    for (qsizetype block = 0; block < size; block += kBlock) {
        // Stored before the block is counted, so the first entry is 0.
        m_blockUnits.push_back(units);
        units += unitsBetween(block, std::min(size, block + kBlock));
    }
    m_totalUnits = units;
}

qsizetype Utf16Index::utf16Size() const
{
    ensureBuilt();
    return m_totalUnits;
}

qsizetype Utf16Index::utf16At(qsizetype byteOffset) const
{
    if (m_allAscii)
        return byteOffset;
    ensureBuilt();
    const qsizetype block = byteOffset / kBlock;
    // The end of a text that fills its last block exactly has no entry of its own.
    if (block >= qsizetype(m_blockUnits.size()))
        return m_totalUnits;
    return m_blockUnits[size_t(block)] + unitsBetween(block * kBlock, byteOffset);
}

qsizetype Utf16Index::byteAt(qsizetype utf16Offset) const
{
    if (m_allAscii)
        return std::clamp<qsizetype>(utf16Offset, 0, m_bytes->size());
    ensureBuilt();
    if (utf16Offset >= m_totalUnits)
        return m_bytes->size();
    if (utf16Offset <= 0)
        return 0;
    // Finds the first block that starts past the offset; the one before it holds the character.
    // With entries 0, 100, 180, offset 100 gives block 1.
    const auto it = std::upper_bound(m_blockUnits.begin(), m_blockUnits.end(), utf16Offset);
    const qsizetype block = qsizetype(it - m_blockUnits.begin()) - 1;
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes->constData());
    qsizetype units = m_blockUnits[size_t(block)];
    qsizetype at = block * kBlock;
    // Step to the first lead byte of the block; a character begun in the
    // block before was counted there.
    while (at < m_bytes->size() && (p[at] & 0xC0) == 0x80)
        ++at;
    while (at < m_bytes->size()) {
        qsizetype length = 1;
        while (at + length < m_bytes->size() && (p[at + length] & 0xC0) == 0x80)
            ++length;
        const qsizetype next = units + (p[at] >= 0xF0 ? 2 : 1);
        // An offset inside a surrogate pair gives the pair's lead byte: from 4 units, offset 5 is
        // below next, 6, so the walk stops.
        if (next > utf16Offset)
            break;
        units = next;
        at += length;
    }
    return at;
}
