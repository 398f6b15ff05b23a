/*
 * Translates positions between UTF-8 bytes and UTF-16 units by taking a stored count at a block
 * boundary and counting on from there. While m_allAscii holds, both offsets are equal and the
 * table stays empty. Otherwise each lookup first has ensureIndexed() extend the table from
 * m_indexedBytes to the text's end, so even const lookups write shared state and need a lock
 * between threads.
 */
#include "panetext/utf16index.h"

#include "codec/utf8.h"

#include <algorithm>

namespace panetext {

void Utf16Index::reset(const QByteArray *bytes)
{
    m_bytes = bytes;
    m_allAscii = true;
    m_blockUnits.clear();
    m_blockUnits.shrink_to_fit();
    m_indexedBytes = 0;
    m_indexedUnits = 0;
}

void Utf16Index::appended(qsizetype oldSize, bool allAscii)
{
    if (allAscii || !m_allAscii)
        return;
    // The text so far was ASCII: its blocks are known without reading it.
    m_allAscii = false;
    m_blockUnits.reserve(size_t(oldSize / kBlock + 1));
    // In ASCII the units before a block equal its byte offset: 5000 old bytes give entries 0 and
    // 4096, and indexing resumes at 5000.
    for (qsizetype block = 0; block < oldSize; block += kBlock)
        m_blockUnits.push_back(block);
    m_indexedBytes = m_indexedUnits = oldSize;
}

void Utf16Index::truncate(qsizetype size)
{
    if (m_allAscii || size >= m_indexedBytes)
        return;
    // Falls back to a block start, where the count is known: a cut to 5000 leaves 4096 bytes
    // indexed, and ensureIndexed() adds that block's entry again.
    const qsizetype block = size / kBlock;
    m_indexedUnits = m_blockUnits[size_t(block)];
    m_blockUnits.resize(size_t(block));
    m_indexedBytes = block * kBlock;
}

void Utf16Index::swapTables(Utf16Index &other) noexcept
{
    std::swap(m_allAscii, other.m_allAscii);
    m_blockUnits.swap(other.m_blockUnits);
    std::swap(m_indexedBytes, other.m_indexedBytes);
    std::swap(m_indexedUnits, other.m_indexedUnits);
}

qsizetype Utf16Index::unitsBetween(qsizetype from, qsizetype to) const
{
    return codec::utf8::utf16Units(m_bytes->constData() + from, m_bytes->constData() + to);
}

void Utf16Index::ensureIndexed() const
{
    const qsizetype size = m_bytes->size();
    if (m_indexedBytes >= size)
        return;
    qsizetype at = m_indexedBytes;
    qsizetype units = m_indexedUnits;
    while (at < size) {
        if (at % kBlock == 0)
            m_blockUnits.push_back(units);
        const qsizetype next = std::min(size, (at / kBlock + 1) * kBlock);
        units += unitsBetween(at, next);
        at = next;
    }
    m_indexedBytes = size;
    m_indexedUnits = units;
}

qsizetype Utf16Index::utf16Size() const
{
    if (m_allAscii)
        return m_bytes->size();
    ensureIndexed();
    return m_indexedUnits;
}

qsizetype Utf16Index::utf16At(qsizetype byteOffset) const
{
    if (m_allAscii)
        return byteOffset;
    ensureIndexed();
    const qsizetype block = byteOffset / kBlock;
    // A text of exactly 8192 bytes has entries for blocks 0 and 1 only; its end falls in block 2
    // and takes the total.
    if (block >= qsizetype(m_blockUnits.size()))
        return m_indexedUnits;
    return m_blockUnits[size_t(block)] + unitsBetween(block * kBlock, byteOffset);
}

qsizetype Utf16Index::byteAt(qsizetype utf16Offset) const
{
    if (m_allAscii)
        return std::clamp<qsizetype>(utf16Offset, 0, m_bytes->size());
    ensureIndexed();
    if (utf16Offset >= m_indexedUnits)
        return m_bytes->size();
    if (utf16Offset <= 0)
        return 0;
    // The last block that starts at or before the offset; entry 0 is 0 and the offset is positive,
    // so one is found.
    const auto it = std::upper_bound(m_blockUnits.begin(), m_blockUnits.end(), utf16Offset);
    const qsizetype block = qsizetype(it - m_blockUnits.begin()) - 1;
    const char *p = m_bytes->constData();
    const qsizetype size = m_bytes->size();
    qsizetype units = m_blockUnits[size_t(block)];
    // A character begun in the block before was counted there.
    qsizetype at = codec::utf8::characterStartAfter(p, size, block * kBlock);
    while (at < size) {
        const qsizetype next = units + codec::utf8::utf16UnitsOf(p[at]);
        // With a pair at units 10 and 11, offset 11 gives next = 12 and stops at the pair's first
        // byte.
        if (next > utf16Offset)
            break;
        units = next;
        at = codec::utf8::nextCharacter(p, size, at);
    }
    return at;
}

} // namespace panetext
