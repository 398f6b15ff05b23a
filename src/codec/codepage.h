#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace codec {

// The system code page is the locale's encoding, UTF-8 on Linux. Text read from
// a file goes through here: a leading byte-order mark is skipped and every byte
// that does not begin a well-formed sequence becomes U+FFFD, so what comes out
// is always valid UTF-8. Valid input is returned without a copy.
QByteArray toValidUtf8(QByteArray bytes);

// True when bytes is well-formed UTF-8 (no overlongs, surrogates or values
// beyond U+10FFFF).
bool isValidUtf8(const char *data, qsizetype size);

// The same conversion for a stream that arrives in pieces: the pieces, each
// decoded as it comes, give exactly what toValidUtf8 gives for the whole. A
// sequence cut at the end of a piece is held back until the next piece
// completes it or finish() ends the stream.
class Utf8Stream
{
public:
    // A stream whose byte-order mark, if any, is gone already skips none.
    explicit Utf8Stream(bool skipByteOrderMark = true) : m_atStart(skipByteOrderMark) {}

    // Appends the valid UTF-8 of bytes, after what earlier pieces held back.
    void decode(QByteArrayView bytes, QByteArray &out);
    // Takes bytes that decode to themselves: nothing is held back, they are
    // well-formed, end on a character boundary and start with no byte-order
    // mark to skip. Returns false, taking nothing, for any other bytes.
    bool takeUnchanged(QByteArrayView bytes);
    // The end of the stream: each byte still held back becomes U+FFFD.
    void finish(QByteArray &out);
    // Bytes held back from the pieces so far (at most three).
    qsizetype heldBack() const { return m_heldSize; }

    // How many bytes the first outputSize bytes of the output stand for, when
    // bytes are decoded after what this stream holds now: the held-back bytes
    // count first, so the result is negative when those first bytes do not
    // cover all of them. outputSize lies on a character boundary.
    qsizetype inputFor(QByteArrayView bytes, qsizetype outputSize) const;

private:
    qsizetype completeHeld(QByteArrayView bytes, QByteArray &out);

    char m_held[3] = {};
    int m_heldSize = 0;
    bool m_atStart;
};

} // namespace codec
