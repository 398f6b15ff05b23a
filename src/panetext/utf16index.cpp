#include "panetext/utf16index.h"

#include "platform/utf8.h"

#include <algorithm>

void Utf16Index::reset(const QByteArray *bytes, bool allAscii)
{
    m_bytes = bytes;
    m_allAscii = allAscii;
    m_blockUnits.clear();
    m_blockUnits.shrink_to_fit();
    m_totalUnits = allAscii ? bytes->size() : -1;
}

qsizetype Utf16Index::unitsBetween(qsizetype from, qsizetype to) const
{
    return utf8::utf16Units(m_bytes->constData() + from, m_bytes->constData() + to);
}

void Utf16Index::ensureBuilt() const
{
    if (m_totalUnits >= 0)
        return;
    const qsizetype size = m_bytes->size();
    m_blockUnits.reserve(size_t(size / kBlock + 1));
    qsizetype units = 0;
    for (qsizetype block = 0; block < size; block += kBlock) {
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
    const auto it = std::upper_bound(m_blockUnits.begin(), m_blockUnits.end(), utf16Offset);
    const qsizetype block = qsizetype(it - m_blockUnits.begin()) - 1;
    const char *p = m_bytes->constData();
    const qsizetype size = m_bytes->size();
    qsizetype units = m_blockUnits[size_t(block)];
    // A character begun in the block before was counted there.
    qsizetype at = utf8::characterStartAfter(p, size, block * kBlock);
    while (at < size) {
        const qsizetype next = units + utf8::utf16UnitsOf(p[at]);
        if (next > utf16Offset)
            break;
        units = next;
        at = utf8::nextCharacter(p, size, at);
    }
    return at;
}
