#pragma once

#include <QByteArrayView>

#include <array>

namespace panetext {

// A set of byte values to scan a buffer for. Sets of up to four bytes are
// compared sixteen bytes at a time where SSE2 is available.
class ByteSet
{
public:
    ByteSet() = default;
    explicit ByteSet(QByteArrayView bytes);

    qsizetype count() const { return m_count; }
    bool contains(uchar byte) const { return m_member[byte]; }

    // The first offset in [from, to) holding a byte of the set, or -1.
    qsizetype findForward(const char *data, qsizetype from, qsizetype to) const;
    // The last offset in [from, to) holding a byte of the set, or -1.
    qsizetype findBackward(const char *data, qsizetype from, qsizetype to) const;

private:
    static constexpr int kVectorMax = 4;

    std::array<bool, 256> m_member{};
    std::array<uchar, kVectorMax> m_few{};
    qsizetype m_count = 0;
};

} // namespace panetext
