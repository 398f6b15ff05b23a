/*
 * Finds where a run of plain text ends: at an escape, a backspace or a carriage return without a
 * line feed after it, or at size when there is none. Blocks of 16 bytes with SSE2, or words of 8
 * without, yield candidates that stops() settles, and a byte loop takes the remainder.
 */
#include "panetext/controlscan.h"

#include "codec/bytewords.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace panetext {

namespace {

constexpr char kEscape = 0x1B;
constexpr char kBackspace = 0x08;

// Whether the byte at offset stops the plain run: ESC and BS always, a CR
// unless an LF follows it.
bool stops(const char *data, qsizetype size, qsizetype offset)
{
    // A CR as the last byte counts as a stop, and testing for that first keeps the read of the
    // next byte inside the buffer.
    return data[offset] != '\r' || offset + 1 == size || data[offset + 1] != '\n';
}

} // namespace

qsizetype firstControl(const char *data, qsizetype size)
{
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i escape = _mm_set1_epi8(kEscape);
    const __m128i backspace = _mm_set1_epi8(kBackspace);
    const __m128i cr = _mm_set1_epi8('\r');
    for (; at + 16 <= size; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, escape), _mm_cmpeq_epi8(v, backspace)), _mm_cmpeq_epi8(v, cr));
        // Clearing the lowest bit tries candidates in text order: a CR LF pair is passed over and
        // the next hit in the block is looked at.
        for (auto mask = unsigned(_mm_movemask_epi8(hits)); mask; mask &= mask - 1) {
            const qsizetype offset = at + std::countr_zero(mask);
            if (stops(data, size, offset))
                return offset;
        }
    }
#else
    using namespace codec::bytewords;
    for (; at + 8 <= size; at += 8) {
        const quint64 w = loadWord(data + at);
        for (quint64 mask = bytesEqual(w, kEscape) | bytesEqual(w, kBackspace) | bytesEqual(w, '\r'); mask;
             mask &= mask - 1) {
            // Eight bits per byte, so bit 23 belongs to byte 2 of the word.
            const qsizetype offset = at + std::countr_zero(mask) / 8;
            if (stops(data, size, offset))
                return offset;
        }
    }
#endif
    for (; at < size; ++at) {
        const char c = data[at];
        if ((c == kEscape || c == kBackspace || c == '\r') && stops(data, size, at))
            return at;
    }
    return size;
}

} // namespace panetext
