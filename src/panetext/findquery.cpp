/*
 * Compiles a query into positions, each holding the key of one character and the UTF-8 bytes that
 * may match it, and picks the anchor bytes a search scans for. The constructor reduces each code
 * point to its key, positionFor() collects what has that key in the text, and chooseAnchor()
 * weighs the results. A query that cannot match leaves matchesNothing set.
 */
#include "panetext/findquery.h"

#include "panetext/byterarity.h"
#include "panetext/findkey.h"
#include "panetext/foldpreimage.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <utility>

namespace panetext {

namespace {

using namespace findkey;

// The text code points whose key is key.
QList<char32_t> codePointsWithKey(char32_t key, Qt::CaseSensitivity sensitivity)
{
    QList<char32_t> found;
    if (key >= kControlPictures && key < kControlPictures + kC0End) {
        const char32_t control = key - kControlPictures;
        if (control != U'\t' && control != U'\n') // a tab shows as spacing, an LF ends the line
            found.append(control);
    } else if (key == kDeletePicture) {
        found.append(kDelete);
    } else if (key == kC1Picture) {
        for (char32_t control = kC1First; control < kC1End; ++control)
            found.append(control);
    }
    const QList<char32_t> same = sensitivity == Qt::CaseInsensitive ? codePointsFoldingTo(key) : QList<char32_t>{key};
    for (const char32_t codePoint : same) {
        // A code point drawn as another character has that one's key, not its own.
        if (shown(codePoint) == codePoint)
            found.append(codePoint);
    }
    return found;
}

QByteArray utf8Of(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1).toUtf8();
}

// The key U+241B matches both ESC and U+241B itself: one to three bytes, first bytes 0x1B and
// 0xE2, and no literal.
QueryPosition positionFor(char32_t key, Qt::CaseSensitivity sensitivity)
{
    QueryPosition position;
    position.key = key;
    // Stays this large when nothing matches; the constructor then gives up on the query.
    position.minBytes = std::numeric_limits<int>::max();
    const QList<char32_t> matching = codePointsWithKey(key, sensitivity);
    for (const char32_t codePoint : matching) {
        const QByteArray bytes = utf8Of(codePoint);
        position.minBytes = std::min(position.minBytes, int(bytes.size()));
        position.maxBytes = std::max(position.maxBytes, int(bytes.size()));
        if (!position.firstBytes.contains(bytes.front()))
            position.firstBytes += bytes.front();
        if (matching.size() == 1)
            position.literal = bytes;
    }
    return position;
}

// The anchor with the rarest bytes to scan for.
QueryAnchor chooseAnchor(const std::vector<QueryPosition> &positions)
{
    QueryAnchor best;
    int bestWeight = std::numeric_limits<int>::max();
    qsizetype minPrefix = 0;
    qsizetype maxPrefix = 0;
    const auto consider = [&](qsizetype position, int byteOffset, QByteArrayView bytes) {
        // A scan has to stop at each of the bytes, so their commonness adds up; on a tie the
        // earlier anchor stays.
        int weight = 0;
        for (const char byte : bytes)
            weight += byteCommonness(uchar(byte));
        if (weight < bestWeight) {
            bestWeight = weight;
            best = {position, byteOffset, ByteSet(bytes), minPrefix, maxPrefix};
        }
    };
    for (qsizetype i = 0; i < qsizetype(positions.size()); ++i) {
        const QueryPosition &position = positions[i];
        // Characters of different lengths share only the offset of their first byte; a literal
        // offers every byte it has.
        if (position.literal.isEmpty()) {
            consider(i, 0, position.firstBytes);
        } else {
            for (int offset = 0; offset < position.literal.size(); ++offset)
                consider(i, offset, QByteArrayView(position.literal).sliced(offset, 1));
        }
        // Added after the position is weighed, so an anchor's prefix covers only the positions
        // before it.
        minPrefix += position.minBytes;
        maxPrefix += position.maxBytes;
    }
    return best;
}

} // namespace

FindQuery::FindQuery(const QString &query, Qt::CaseSensitivity sensitivity)
    : sensitivity(sensitivity)
{
    const QList<uint> codePoints = query.toUcs4();
    if (codePoints.isEmpty() || codePoints.contains(uint(U'\n')))
        return;
    bool allLiteral = true;
    for (const char32_t codePoint : codePoints) {
        QueryPosition position = positionFor(findkey::keyOf(codePoint, sensitivity), sensitivity);
        // matchesNothing is still true here, though positions may be partly filled.
        if (position.firstBytes.isEmpty())
            return;
        allLiteral = allLiteral && !position.literal.isEmpty();
        positions.push_back(std::move(position));
    }
    if (allLiteral) {
        for (const QueryPosition &position : positions)
            literal += position.literal;
    }
    anchor = chooseAnchor(positions);
    matchesNothing = false;
}

} // namespace panetext
