/*
 * Searches text for a compiled query by looking for one anchor byte and testing the query around
 * each hit. firstIn and lastIn clamp their range of match starts and run the scan; matchAt turns a
 * hit into a match with matchForward and matchBackward, or by one byte comparison when the whole
 * query is a literal. next, previous and matchesIn are built on those two scans, which keep no
 * state between calls.
 */
#include "panetext/panefind.h"

#include "panetext/findkey.h"
#include "panetext/findquery.h"

#include <cstring>

namespace panetext {

namespace {

// The sign is tested first, so callers may subtract a prefix from an offset and pass the result
// unchecked. An offset past size leaves a negative remainder and fails before memcmp reads.
bool bytesAt(const char *data, qsizetype size, qsizetype offset, const QByteArray &bytes)
{
    return offset >= 0 && size - offset >= bytes.size() && std::memcmp(data + offset, bytes.constData(), size_t(bytes.size())) == 0;
}

// Matches the positions from first on against the text from offset, a
// character boundary; returns the end of the match or -1.
qsizetype matchForward(const FindQuery &query, const char *data, qsizetype size, qsizetype offset, qsizetype first)
{
    for (qsizetype i = first; i < qsizetype(query.positions.size()); ++i) {
        const QueryPosition &position = query.positions[i];
        if (!position.literal.isEmpty()) {
            if (!bytesAt(data, size, offset, position.literal))
                return -1;
            offset += position.literal.size();
            continue;
        }
        if (offset >= size)
            return -1;
        // The step forward is the character's length in the text, not in the query: a control
        // takes one byte and its symbol three, yet both compare equal.
        const findkey::TextChar shown = findkey::textCharAt(data, size, offset, query.sensitivity);
        if (shown.key != position.key)
            return -1;
        offset += shown.length;
    }
    return offset;
}

// Matches the positions before count against the text ending at offset, a
// character boundary; returns the start of the match or -1.
qsizetype matchBackward(const FindQuery &query, const char *data, qsizetype size, qsizetype offset, qsizetype count)
{
    for (qsizetype i = count - 1; i >= 0; --i) {
        const QueryPosition &position = query.positions[i];
        if (!position.literal.isEmpty()) {
            offset -= position.literal.size();
            if (!bytesAt(data, size, offset, position.literal))
                return -1;
            continue;
        }
        if (offset <= 0)
            return -1;
        const qsizetype start = findkey::previousCharStart(data, offset);
        const findkey::TextChar shown = findkey::textCharAt(data, size, start, query.sensitivity);
        // The character decoded from start must end just where the part already matched begins, or
        // the match would have a gap or an overlap.
        if (shown.key != position.key || start + shown.length != offset)
            return -1;
        offset = start;
    }
    return offset;
}

// The match whose anchor byte is at hit, if any. A literal or a first byte
// starts a character, so the anchored character starts on a boundary.
PaneMatch matchAt(const FindQuery &query, const char *data, qsizetype size, qsizetype hit)
{
    const QueryAnchor &anchor = query.anchor;
    const qsizetype anchored = hit - anchor.byteOffset;
    if (!query.literal.isEmpty()) {
        // In a literal the bytes before the anchor are fixed: with minPrefix 4 and byteOffset 1, a
        // hit at 25 puts the start at 20.
        const qsizetype start = anchored - anchor.minPrefix;
        if (!bytesAt(data, size, start, query.literal))
            return {};
        return {start, start + query.literal.size()};
    }
    if (anchored < 0)
        return {};
    // The anchored position itself is tested going forward and those before it going backward, so
    // no position is tested twice or left out.
    const qsizetype end = matchForward(query, data, size, anchored, anchor.position);
    if (end < 0)
        return {};
    const qsizetype start = matchBackward(query, data, size, anchored, anchor.position);
    if (start < 0)
        return {};
    return {start, end};
}

} // namespace

PaneFind::PaneFind() = default;

PaneFind::PaneFind(const QString &query, Qt::CaseSensitivity sensitivity)
    : m_query(query)
    , m_sensitivity(sensitivity)
    , m_compiled(std::make_shared<const FindQuery>(query, sensitivity))
{
}

bool PaneFind::matchesNothing() const
{
    return !m_compiled || m_compiled->matchesNothing;
}

// Matches start in the order of their anchor bytes, so the scans stop at the
// first match outside the range.
PaneMatch PaneFind::firstIn(const QByteArray &text, qsizetype from, qsizetype limit) const
{
    from = qMax(from, qsizetype(0));
    limit = qMin(limit, text.size());
    if (matchesNothing() || from >= limit)
        return {};
    const FindQuery &query = *m_compiled;
    const char *data = text.constData();
    const qsizetype size = text.size();
    if (!query.literal.isEmpty()) {
        const qsizetype length = query.literal.size();
        // The last start allowed is limit - 1, and its match ends length bytes further: with limit
        // 100 and length 5, stop is 104, so a match starting at 100 is out of reach.
        const qsizetype stop = qMin(size, limit - 1 + length);
        if (stop - from < length)
            return {};
        const void *found = memmem(data + from, size_t(stop - from), query.literal.constData(), size_t(length));
        if (!found)
            return {};
        const qsizetype start = static_cast<const char *>(found) - data;
        return {start, start + length};
    }
    const QueryAnchor &anchor = query.anchor;
    // A match starting in [from, limit) has its anchor byte in this window. With minPrefix 2,
    // maxPrefix 6 and byteOffset 1, the range [10, 20) gives [13, 27).
    qsizetype scanFrom = from + anchor.minPrefix + anchor.byteOffset;
    const qsizetype scanTo = qMin(size, limit + anchor.maxPrefix + anchor.byteOffset);
    for (;;) {
        const qsizetype hit = anchor.bytes.findForward(data, scanFrom, scanTo);
        if (hit < 0)
            return {};
        const PaneMatch match = matchAt(query, data, size, hit);
        if (match.isValid() && match.start >= limit)
            return {};
        // When prefixes vary in length, a hit in the window may belong to a match that starts
        // before from. It is passed over, as a later one may still start in range.
        if (match.isValid() && match.start >= from)
            return match;
        scanFrom = hit + 1;
    }
}

// Mirrors firstIn, except that a literal query also goes through the anchor scan and is compared
// in matchAt.
PaneMatch PaneFind::lastIn(const QByteArray &text, qsizetype floor, qsizetype before) const
{
    floor = qMax(floor, qsizetype(0));
    before = qMin(before, text.size());
    if (matchesNothing() || floor >= before)
        return {};
    const FindQuery &query = *m_compiled;
    const char *data = text.constData();
    const qsizetype size = text.size();
    const QueryAnchor &anchor = query.anchor;
    const qsizetype scanFrom = floor + anchor.minPrefix + anchor.byteOffset;
    qsizetype scanTo = qMin(size, before + anchor.maxPrefix + anchor.byteOffset);
    for (;;) {
        const qsizetype hit = anchor.bytes.findBackward(data, scanFrom, scanTo);
        if (hit < 0)
            return {};
        const PaneMatch match = matchAt(query, data, size, hit);
        if (match.isValid() && match.start < floor)
            return {};
        if (match.isValid() && match.start < before)
            return match;
        scanTo = hit;
    }
}

PaneMatch PaneFind::next(const QByteArray &text, qsizetype offset, PaneFindWrap wrap) const
{
    const PaneMatch after = firstIn(text, offset, text.size());
    if (after.isValid() || wrap == PaneFindWrap::No)
        return after;
    return firstIn(text, 0, offset);
}

PaneMatch PaneFind::previous(const QByteArray &text, qsizetype offset, PaneFindWrap wrap) const
{
    const PaneMatch before = lastIn(text, 0, offset);
    if (before.isValid() || wrap == PaneFindWrap::No)
        return before;
    // This range includes offset itself: when the only match starts there, it is found again.
    return lastIn(text, offset, text.size());
}

QList<PaneMatch> PaneFind::matchesIn(const QByteArray &text, qsizetype begin, qsizetype end) const
{
    QList<PaneMatch> matches;
    for (PaneMatch match = firstIn(text, begin, end); match.isValid();) {
        matches.append(match);
        // Steps one character on from the match's start, not to its end, so overlapping matches
        // are kept: "aa" in "aaa" gives [0, 2) and [1, 3).
        const qsizetype nextStart = match.start + findkey::textCharAt(text.constData(), text.size(), match.start, m_sensitivity).length;
        match = firstIn(text, nextStart, end);
    }
    return matches;
}

} // namespace panetext
