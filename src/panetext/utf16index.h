#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace panetext {

// Converts between byte offsets into valid UTF-8 and UTF-16 offsets, as
// QString and the accessibility interface count them. Pure ASCII needs no
// table; otherwise the UTF-16 count at every 4 KiB is kept, built on first
// use and extended over appended bytes only, so each lookup walks at most
// one block.
class Utf16Index
{
public:
    // The index of bytes, which may be appended to afterwards (see appended()).
    void reset(const QByteArray *bytes);
    // The text was cut to size bytes, before bytes are appended again.
    void truncate(qsizetype size);
    // Bytes were appended; allAscii tells whether the whole text still is ASCII.
    void appended(qsizetype oldSize, bool allAscii);
    // Swaps the tables, each index keeping the bytes it was given.
    void swapTables(Utf16Index &other) noexcept;

    qsizetype utf16Size() const;
    // byteOffset must lie on a character boundary.
    qsizetype utf16At(qsizetype byteOffset) const;
    // An offset inside a surrogate pair maps to the start of its character.
    qsizetype byteAt(qsizetype utf16Offset) const;

private:
    static constexpr qsizetype kBlock = 4096;
    void ensureIndexed() const;
    qsizetype unitsBetween(qsizetype from, qsizetype to) const;

    const QByteArray *m_bytes = nullptr;
    bool m_allAscii = true;
    mutable std::vector<qsizetype> m_blockUnits; // units before each block
    mutable qsizetype m_indexedBytes = 0;        // the table covers these
    mutable qsizetype m_indexedUnits = 0;        // and they decode to these
};

} // namespace panetext
