/*
 * Finds the first or last byte of a range that belongs to a set. The constructor fills a
 * membership table and a short list of the first four distinct bytes, and the count then picks the
 * path: a C library scan for one byte, vector compares for up to four where SSE2 is there, and the
 * table for larger sets and for the rest of a range too short for a vector.
 */
#include "panetext/byteset.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace panetext {

namespace {

#if defined(__SSE2__)
constexpr qsizetype kVector = 16;

// One bit per byte of the 16 at p that is one of the four values.
inline unsigned hits(const char *p, const __m128i (&values)[4])
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, values[0]), _mm_cmpeq_epi8(block, values[1])),
                                     _mm_or_si128(_mm_cmpeq_epi8(block, values[2]), _mm_cmpeq_epi8(block, values[3])));
    // Bit k of the result stands for the byte at p + k.
    return unsigned(_mm_movemask_epi8(any));
}
#endif

} // namespace

ByteSet::ByteSet(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        const auto value = uchar(byte);
        // Duplicates are skipped, so m_count is the number of distinct bytes, which the searches
        // choose their path by.
        if (m_member[value])
            continue;
        m_member[value] = true;
        if (m_count < kVectorMax)
            m_few[m_count] = value;
        ++m_count;
    }
    // Spare slots repeat the first byte, so the four compares cannot match a byte outside the set:
    // a and b are stored as a, b, a, a.
    for (qsizetype i = m_count; i < kVectorMax; ++i)
        m_few[i] = m_few[0];
}

qsizetype ByteSet::findForward(const char *data, qsizetype from, qsizetype to) const
{
    if (from >= to || m_count == 0)
        return -1;
    if (m_count == 1) {
        const void *found = std::memchr(data + from, m_few[0], size_t(to - from));
        return found ? static_cast<const char *>(found) - data : -1;
    }
    qsizetype at = from;
#if defined(__SSE2__)
    if (m_count <= kVectorMax) {
        const __m128i values[4] = {_mm_set1_epi8(char(m_few[0])), _mm_set1_epi8(char(m_few[1])),
                                   _mm_set1_epi8(char(m_few[2])), _mm_set1_epi8(char(m_few[3]))};
        // Whole vectors only, so nothing at or past to is read.
        for (; to - at >= kVector; at += kVector) {
            if (const unsigned mask = hits(data + at, values))
                return at + __builtin_ctz(mask);
        }
    }
#endif
    for (; at < to; ++at) {
        if (m_member[uchar(data[at])])
            return at;
    }
    return -1;
}

qsizetype ByteSet::findBackward(const char *data, qsizetype from, qsizetype to) const
{
    if (from >= to || m_count == 0)
        return -1;
#if defined(__GLIBC__)
    if (m_count == 1) {
        const void *found = memrchr(data + from, m_few[0], size_t(to - from));
        return found ? static_cast<const char *>(found) - data : -1;
    }
#endif
    qsizetype end = to;
#if defined(__SSE2__)
    if (m_count <= kVectorMax) {
        const __m128i values[4] = {_mm_set1_epi8(char(m_few[0])), _mm_set1_epi8(char(m_few[1])),
                                   _mm_set1_epi8(char(m_few[2])), _mm_set1_epi8(char(m_few[3]))};
        for (; end - from >= kVector; end -= kVector) {
            // The highest set bit is the last hit: a mask of 0x28 has bits 3 and 5, clz gives 26,
            // and 31 - 26 is 5. The test for zero is needed, as clz is undefined there.
            if (const unsigned mask = hits(data + end - kVector, values))
                return end - kVector + (31 - __builtin_clz(mask));
        }
    }
#endif
    while (end > from) {
        // end is exclusive, so it steps down before the read.
        --end;
        if (m_member[uchar(data[end])])
            return end;
    }
    return -1;
}

} // namespace panetext
