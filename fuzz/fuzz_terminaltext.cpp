// The pane's text model over any output: read in pieces cut anywhere (the
// first byte says how many cuts, the next ones where), it must equal the
// output read whole, and its tables must agree with the text.
#include "codec/codepage.h"
#include "panetext/panetext.h"
#include "panetext/textstring.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Aborts rather than using assert, so the checks also hold in builds with NDEBUG.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte modulo 4 asks for up to three cuts, limited to the bytes that follow; the
    // output begins after the cut bytes.
    const size_t cuts = std::min<size_t>(data[0] % 4, size - 1);
    const QByteArray output(reinterpret_cast<const char *>(data) + 1 + cuts, qsizetype(size - 1 - cuts));
    std::vector<qsizetype> at{0};
    // Each cut byte is scaled to the output's length: 128 in an output of 10 bytes cuts at 5, and
    // 255 at 9.
    for (size_t i = 0; i < cuts; ++i)
        at.push_back(output.isEmpty() ? 0 : qsizetype(data[1 + i]) * output.size() / 256);
    // Sorted cuts keep every piece's length from going negative; equal cuts give empty pieces,
    // which are tested too.
    std::sort(at.begin(), at.end());
    at.push_back(output.size());

    panetext::PaneText whole;
    whole.setUtf8(codec::toValidUtf8(output));
    panetext::PaneText pieces;
    // One stream serves all pieces, since a cut may fall inside a character; finish then hands
    // over what is still pending at the end.
    codec::Utf8Stream stream;
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        QByteArray decoded;
        stream.decode(QByteArrayView(output).sliced(at[i], at[i + 1] - at[i]), decoded);
        pieces.append(decoded);
    }
    QByteArray rest;
    stream.finish(rest);
    pieces.append(rest);

    check(pieces.bytes() == whole.bytes());
    check(codec::isValidUtf8(whole.bytes().constData(), whole.size()));
    check(pieces.lineCount() == whole.lineCount());
    check(pieces.widestColumns() == whole.widestColumns());
    check(pieces.utf16Size() == pieces.text().size());
    check(pieces.text() == panetext::textString(whole.bytes().constData(), whole.size()));
    const panetext::StyleRuns &a = pieces.styleRuns();
    const panetext::StyleRuns &b = whole.styleRuns();
    check(a.count() == b.count());
    for (qsizetype i = 0; i < a.count(); ++i) {
        // Runs must start inside the text and in strictly rising order, so two runs can't share a
        // start and an empty text can have none.
        check(a.run(i).start < pieces.size());
        check(i == 0 || a.run(i).start > a.run(i - 1).start);
        check(a.run(i).start == b.run(i).start);
        // Style numbers are resolved by the text they belong to, so the styles are compared and
        // not their numbers.
        check(pieces.style(a.run(i).style) == whole.style(b.run(i).style));
    }
    for (qsizetype line = 0; line < pieces.lineCount(); ++line)
        check(pieces.lineStart(line) <= pieces.lineEnd(line));
    return 0;
}
