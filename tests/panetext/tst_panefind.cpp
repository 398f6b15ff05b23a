// Finding a query in the output pane's text: fixed cases, wrapping, slices,
// and the fast paths against a plain reference over random texts.
#include "panetext/panefind.h"
#include "panetext/panefindrun.h"

#include <QChar>
#include <QRandomGenerator>
#include <QTest>

// Checks PaneFind and PaneFindRun by searching UTF-8 texts and comparing the byte ranges they
// report. Fixed rows carry their expected ranges, while the slice and random tests take them from
// referenceMatches, a slow search that decodes the text and compares it position by position. A
// range is half open, counts bytes rather than characters, and belongs to the slice where it
// starts, even if it ends outside. Forward, backward, wrapping and sliced searches must agree with
// that one list. The metatype declarations let ranges and wrap modes travel through the QTest data
// tables.
Q_DECLARE_METATYPE(panetext::PaneMatch)
Q_DECLARE_METATYPE(panetext::PaneFindWrap)

namespace {

// An invalid match prints as "none" whatever offsets it holds, so agreesWithReference, which
// compares these strings, treats two invalid matches as equal.
QString describe(const panetext::PaneMatch &match)
{
    return match.isValid() ? QStringLiteral("[%1, %2)").arg(match.start).arg(match.end) : QStringLiteral("none");
}

QString describe(const QList<panetext::PaneMatch> &matches)
{
    QStringList parts;
    for (const panetext::PaneMatch &match : matches)
        parts.append(describe(match));
    // The braces keep an empty list visible in a failure message: it prints as "{}".
    return QLatin1Char('{') + parts.join(QLatin1Char(' ')) + QLatin1Char('}');
}

} // namespace

// The QByteArray from toUtf8 dies at the end of the statement, so the text is copied with qstrdup.
// The caller owns the copy and frees it with delete[].
char *toString(const panetext::PaneMatch &match)
{
    return qstrdup(describe(match).toUtf8().constData());
}

namespace {

// Lies above the last Unicode code point, 0x10FFFF, so no key made from a query character can
// equal it. That is what stops a reference match from crossing a line break.
constexpr char32_t kLineBreak = 0xFFFFFFFF;

// How the pane shows a code point and how the search compares it, written
// out plainly.
char32_t referenceKey(char32_t c, Qt::CaseSensitivity sensitivity)
{
    char32_t shown = c;
    // Each C0 control maps to its own symbol, for example 0x01 to 0x2401 and CR to 0x240D, while
    // 0x80 to 0x9F share 0x2426. Tab keeps its own value, so the tab symbol does not find a tab.
    // An LF in the text does not get here, because referenceMatches marks it as a line break
    // first.
    if (c < 0x20 && c != U'\t')
        shown = 0x2400 + c;
    else if (c == 0x7F)
        shown = 0x2421;
    else if (c >= 0x80 && c <= 0x9F)
        shown = 0x2426;
    // Folds after the symbol is chosen, and maps one code point to one code point. Keys therefore
    // stay in step with the characters, index by index, even where the UTF-8 lengths differ.
    return sensitivity == Qt::CaseInsensitive ? QChar::toCaseFolded(shown) : shown;
}

QList<char32_t> codePointsOf(const QString &text)
{
    // toUcs4 joins surrogate pairs, so a character such as 😀 becomes one element and counts as one
    // position in the comparison.
    const QList<uint> ucs4 = text.toUcs4();
    return {ucs4.begin(), ucs4.end()};
}

qsizetype utf8Length(char32_t c)
{
    // Gives 1 for a, 2 for ä, 3 for 日 and 4 for 😀. Adding these up yields byte offsets only if the
    // text is valid UTF-8, since a malformed byte would decode to U+FFFD and count as three.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Every match: the text decoded to code points, each one shown and folded,
// and the query compared at every position.
QList<panetext::PaneMatch> referenceMatches(const QByteArray &text, const QString &query, Qt::CaseSensitivity sensitivity)
{
    QList<char32_t> wanted = codePointsOf(query);
    // An empty query would otherwise match with zero length at every position. An LF would be
    // turned into the symbol 0x240A by referenceKey and then find that symbol in the text, so such
    // a query is turned away before the mapping.
    if (wanted.isEmpty() || wanted.contains(U'\n'))
        return {};
    // The query goes through the same mapping as the text. A typed control and its symbol thus get
    // the same key and find each other.
    for (char32_t &c : wanted)
        c = referenceKey(c, sensitivity);
    const QList<char32_t> chars = codePointsOf(QString::fromUtf8(text));
    // keys and offsets run in parallel: entry i holds the comparison key and the starting byte of
    // character i.
    QList<char32_t> keys;
    QList<qsizetype> offsets;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // A CR belongs to a line break only when an LF follows, and then both characters get the
        // marker. A lone CR gets the key 0x240D and can be found.
        const bool lineBreak = c == U'\n' || (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n');
        keys.append(lineBreak ? kLineBreak : referenceKey(c, sensitivity));
        offsets.append(offset);
        offset += utf8Length(c);
    }
    // One offset more than there are keys. A match that ends with the text reads offsets[i +
    // wanted.size()] at exactly this entry.
    offsets.append(offset);
    QList<panetext::PaneMatch> matches;
    // Moves on by one character after a hit as well, so overlapping matches are listed: "aa" in
    // "aaaaaa" gives five. A query longer than the text makes no pass at all.
    for (qsizetype i = 0; i + wanted.size() <= keys.size(); ++i) {
        if (keys.mid(i, wanted.size()) == wanted)
            matches.append({offsets[i], offsets[i + wanted.size()]});
    }
    return matches;
}

// Relies on the list being in ascending order of start, as referenceMatches builds it. Only the
// start is tested against the range, so the match may end beyond limit, and an empty or reversed
// range finds nothing.
panetext::PaneMatch firstStartingIn(const QList<panetext::PaneMatch> &matches, qsizetype from, qsizetype limit)
{
    for (const panetext::PaneMatch &match : matches) {
        if (match.start >= from && match.start < limit)
            return match;
    }
    return {};
}

panetext::PaneMatch lastStartingIn(const QList<panetext::PaneMatch> &matches, qsizetype floor, qsizetype before)
{
    // Walks from the back, so the first hit is the last match in the range. The bound before is
    // exclusive: a match starting exactly there is passed over.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (it->start >= floor && it->start < before)
            return *it;
    }
    return {};
}

// The offsets where a character starts, and the text's end.
QList<qsizetype> boundaries(const QByteArray &text)
{
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, and any other byte starts a character.
        // For "aä" the result is 0, 1 and 3, the 3 being the end.
        if ((uchar(text.at(i)) & 0xC0) != 0x80)
            offsets.append(i);
    }
    // Adding the end means the list is not empty even for an empty text, so a random pick from it
    // has something to choose.
    offsets.append(text.size());
    return offsets;
}

// The nth occurrence of part in text, as a match.
panetext::PaneMatch spanOf(const QByteArray &text, const QByteArray &part, int nth = 0)
{
    // Each step searches from start + 1, so overlapping occurrences count too. The part must occur
    // at least nth + 1 times. In the Japanese row the word starts at byte 8, and with nth = 1 at
    // byte 33.
    qsizetype start = text.indexOf(part);
    for (int i = 0; i < nth; ++i)
        start = text.indexOf(part, start + 1);
    return {start, start + part.size()};
}

panetext::PaneMatch runToEnd(const panetext::PaneFind &find, const QByteArray &text, qsizetype origin, panetext::PaneFindRun::Direction direction,
                   panetext::PaneFindWrap wrap, qsizetype sliceBytes)
{
    panetext::PaneFindRun run(find, text, origin, direction, wrap);
    // advance reports by its return value whether the run is finished, and match is read only
    // after it has returned true. Small slices make the loop stop and resume the search many
    // times.
    while (!run.advance(sliceBytes)) {
    }
    return run.match();
}

} // namespace

// Qt Test runs the private slots as tests and first calls the slot of the same name with _data to
// fill the rows. agreesWithReference has no such slot and makes its own cases.
class TestPaneFind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finds_data();
    void finds();
    void wraps_data();
    void wraps();
    void slicesFindEachMatchOnce_data();
    void slicesFindEachMatchOnce();
    void matchesInRange_data();
    void matchesInRange();
    void agreesWithReference();
};

void TestPaneFind::finds_data()
{
    // The column names and types here must be the same as in the QFETCH lines of finds, which look
    // the values up by name at run time.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QList<panetext::PaneMatch>>("expected");

    const QByteArray ascii("say hello, world");
    QTest::newRow("ASCII word") << ascii << QStringLiteral("hello") << false << QList{spanOf(ascii, "hello")};

    const QByteArray japanese("ログ: 日本語のテキスト\n日本語");
    QTest::newRow("Japanese") << japanese << QStringLiteral("日本語") << false
                              << QList{spanOf(japanese, "日本語"), spanOf(japanese, "日本語", 1)};

    const QByteArray mixed("Hello hELLO");
    QTest::newRow("mixed case ignored") << mixed << QStringLiteral("hELLO") << false
                                        << QList{spanOf(mixed, "Hello"), spanOf(mixed, "hELLO")};
    QTest::newRow("mixed case kept") << mixed << QStringLiteral("hELLO") << true << QList{spanOf(mixed, "hELLO")};

    // Folding has to work beyond ASCII. Each umlaut takes two bytes, so the matches are [0, 4) and
    // [9, 13).
    const QByteArray umlauts("ÄÖ und äö");
    QTest::newRow("umlauts folded") << umlauts << QStringLiteral("äö") << false
                                    << QList{spanOf(umlauts, "ÄÖ"), spanOf(umlauts, "äö")};
    QTest::newRow("umlauts kept") << umlauts << QStringLiteral("äö") << true << QList{spanOf(umlauts, "äö")};

    const QByteArray sigmas("Σσς");
    QTest::newRow("final sigma folds with both sigmas")
        << sigmas << QStringLiteral("ς") << false << QList<panetext::PaneMatch>{{0, 2}, {2, 4}, {4, 6}};

    // The Kelvin sign takes three bytes and k takes one. The third match is therefore [4, 7),
    // longer than the query, and its end cannot be worked out from the query's length.
    const QByteArray kelvin("K k \u212A");
    QTest::newRow("Kelvin sign folds to k") << kelvin << QStringLiteral("k") << false
                                            << QList{spanOf(kelvin, "K"), spanOf(kelvin, "k"), spanOf(kelvin, "\u212A")};

    const QByteArray ends("abc middle abc");
    QTest::newRow("at the start and at the end") << ends << QStringLiteral("ABC") << false
                                                 << QList<panetext::PaneMatch>{{0, 3}, {11, 14}};

    QTest::newRow("LF in the query") << QByteArray("ab\ncd") << QStringLiteral("b\nc") << false << QList<panetext::PaneMatch>{};
    QTest::newRow("CR LF in the query") << QByteArray("ab\r\ncd") << QStringLiteral("b\r\nc") << false << QList<panetext::PaneMatch>{};
    // The CR before an LF is part of the break and is not searchable as a symbol, in contrast to
    // the lone CR two rows below.
    QTest::newRow("CR symbol is no part of CR LF")
        << QByteArray("ab\r\ncd") << QStringLiteral("b\u240D") << false << QList<panetext::PaneMatch>{};
    QTest::newRow("LF symbol is no line break") << QByteArray("ab\ncd") << QStringLiteral("b\u240Ac") << false
                                                << QList<panetext::PaneMatch>{};
    QTest::newRow("CR symbol matches a lone CR") << QByteArray("ab\rcd") << QStringLiteral("b\u240Dc") << false
                                                 << QList<panetext::PaneMatch>{{1, 4}};
    QTest::newRow("lone CR typed") << QByteArray("ab\rcd") << QStringLiteral("b\rc") << true << QList<panetext::PaneMatch>{{1, 4}};

    // The line's text ends before the CR, so the match at [3, 5) touches the break without taking
    // any of it.
    const QByteArray beforeBreak("x\r\nab\r\ny");
    QTest::newRow("right before CR LF") << beforeBreak << QStringLiteral("ab") << false << QList{spanOf(beforeBreak, "ab")};

    // An octal escape ends after three digits, so the b stays a letter; \x01b would read it as a
    // hex digit. The control takes one byte and its symbol three, which gives ranges of three and
    // five bytes for the same query.
    const QByteArray controls("a\001b a\u2401b");
    QTest::newRow("control symbol matches control and symbol")
        << controls << QStringLiteral("A\u2401B") << false << QList<panetext::PaneMatch>{{0, 3}, {4, 9}};
    QTest::newRow("control typed matches control and symbol")
        << controls << QStringLiteral("a\001b") << true << QList<panetext::PaneMatch>{{0, 3}, {4, 9}};
    QTest::newRow("delete symbol") << QByteArray("a\177b") << QStringLiteral("a\u2421b") << true
                                   << QList<panetext::PaneMatch>{{0, 3}};
    // Two different C1 controls are found by the one symbol they share. Each is two bytes in
    // UTF-8, hence ranges of four bytes.
    QTest::newRow("C1 controls share a symbol") << QByteArray("a\u0085b a\u009Fb") << QStringLiteral("a\u2426b") << false
                                                << QList<panetext::PaneMatch>{{0, 4}, {5, 9}};
    // A tab keeps its own key, unlike the other controls, so its symbol must not find it.
    QTest::newRow("tab shows as spacing") << QByteArray("a\tb") << QStringLiteral("a\u2409b") << false << QList<panetext::PaneMatch>{};
    QTest::newRow("tab typed") << QByteArray("a\tb") << QStringLiteral("a\tb") << false << QList<panetext::PaneMatch>{{0, 3}};
    QTest::newRow("replacement character") << QByteArray("x\uFFFDy") << QStringLiteral("X\uFFFDY") << false
                                           << QList<panetext::PaneMatch>{{0, 5}};

    QTest::newRow("no match") << QByteArray("abc abd") << QStringLiteral("abe") << false << QList<panetext::PaneMatch>{};
    QTest::newRow("empty query") << QByteArray("abc") << QString() << false << QList<panetext::PaneMatch>{};

    // One line with the word at byte 5,000,000, so a search has to get through a long stretch
    // without a match. In the last of the three rows only the case differs, and the whole line
    // must be searched in vain.
    const QByteArray longLine = QByteArray(5'000'000, 'x') + "Needle" + QByteArray(5'000'000, 'x') + '\n';
    const QList<panetext::PaneMatch> needle{spanOf(longLine, "Needle")};
    QTest::newRow("10 MB line, folded") << longLine << QStringLiteral("nEEDLE") << false << needle;
    QTest::newRow("10 MB line, exact") << longLine << QStringLiteral("Needle") << true << needle;
    QTest::newRow("10 MB line, case differs") << longLine << QStringLiteral("needle") << true << QList<panetext::PaneMatch>{};
}

void TestPaneFind::finds()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, query);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<panetext::PaneMatch>, expected);

    const panetext::PaneFind find(query, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(find.matchesIn(text, 0, text.size()), expected);

    QList<panetext::PaneMatch> forward;
    // Continuing from match.end skips overlapping matches, whereas matchesIn lists them. The rows
    // of finds_data must therefore expect only matches that do not overlap, or these two checks
    // could not both hold.
    for (panetext::PaneMatch match = find.next(text, 0); match.isValid(); match = find.next(text, match.end))
        forward.append(match);
    QCOMPARE(forward, expected);

    QList<panetext::PaneMatch> backward;
    // Each search is bounded by the start of the match before, which is exclusive, so the walk
    // moves towards the front and ends. Prepending restores ascending order for the comparison.
    for (panetext::PaneMatch match = find.previous(text, text.size()); match.isValid(); match = find.previous(text, match.start))
        backward.prepend(match);
    QCOMPARE(backward, expected);
}

void TestPaneFind::wraps_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<panetext::PaneFindWrap>("wrap");
    QTest::addColumn<panetext::PaneMatch>("expected");

    const QByteArray two("one two\r\none two"); // "one" at 0 and 9
    const panetext::PaneMatch first{0, 3};
    const panetext::PaneMatch second{9, 12};
    QTest::newRow("next after the first") << two << qsizetype(1) << true << panetext::PaneFindWrap::No << second;
    // The offset is inclusive for next and exclusive for previous: from 9, next gives the match at
    // 9 while previous gives the one at 0.
    QTest::newRow("next at a match's start") << two << qsizetype(9) << true << panetext::PaneFindWrap::No << second;
    QTest::newRow("next past the last") << two << qsizetype(10) << true << panetext::PaneFindWrap::No << panetext::PaneMatch{};
    QTest::newRow("next wraps to the first") << two << qsizetype(10) << true << panetext::PaneFindWrap::Around << first;
    QTest::newRow("next wraps from the end") << two << two.size() << true << panetext::PaneFindWrap::Around << first;
    QTest::newRow("previous before a match's start") << two << qsizetype(9) << false << panetext::PaneFindWrap::No << first;
    QTest::newRow("previous before the first") << two << qsizetype(0) << false << panetext::PaneFindWrap::No << panetext::PaneMatch{};
    QTest::newRow("previous wraps to the last") << two << qsizetype(0) << false << panetext::PaneFindWrap::Around << second;

    const QByteArray one("only one here");
    // The offset lies inside the only match, which starts at 5. Nothing starts at 6 or later, so
    // the search must go round and accept a match that starts before the offset but ends after it.
    QTest::newRow("next wraps back to the only match")
        << one << qsizetype(6) << true << panetext::PaneFindWrap::Around << panetext::PaneMatch{5, 8};
    // Going backward, a match starting at the offset itself does not count at first. It is reached
    // after wrapping, when the part from the offset to the end is searched.
    QTest::newRow("previous wraps back to the only match")
        << one << qsizetype(5) << false << panetext::PaneFindWrap::Around << panetext::PaneMatch{5, 8};
    // With no match anywhere, a wrapping search has to stop after one round and return an invalid
    // match.
    QTest::newRow("nothing to wrap to") << QByteArray("two three") << qsizetype(4) << true << panetext::PaneFindWrap::Around
                                        << panetext::PaneMatch{};
}

void TestPaneFind::wraps()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, offset);
    QFETCH(bool, forward);
    QFETCH(panetext::PaneFindWrap, wrap);
    QFETCH(panetext::PaneMatch, expected);

    const panetext::PaneFind find(QStringLiteral("one"));
    QCOMPARE(forward ? find.next(text, offset, wrap) : find.previous(text, offset, wrap), expected);
    const auto direction = forward ? panetext::PaneFindRun::Direction::Forward : panetext::PaneFindRun::Direction::Backward;
    // Slices of one and two bytes are shorter than the three-byte query, so a match must be found
    // although it runs out of its slice. A slice of 1000 covers each of these texts at once.
    for (const qsizetype slice : {1, 2, 5, 1000})
        QCOMPARE(runToEnd(find, text, offset, direction, wrap, slice), expected);
}

void TestPaneFind::slicesFindEachMatchOnce_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("query");

    // The matches start at 0, 3, 7 and 14. The "ab" at 10 is followed by an LF and then a c, which
    // must not complete it.
    QTest::newRow("ASCII") << QByteArray("abcabcXabcab\ncabc") << QStringLiteral("abc");
    // Four overlapping matches: [1, 5), [2, 6), [5, 7) and [6, 10). All are two characters long,
    // but they take four bytes or two, depending on whether a Kelvin sign is included.
    QTest::newRow("folded, alternatives of other lengths") << QByteArray("xK\u212Akk\u212A")
                                                           << QStringLiteral("kk");
    QTest::newRow("Japanese") << QByteArray("日本語日本語 日本") << QStringLiteral("本語");
    QTest::newRow("control symbols") << QByteArray("a\001b\u2401ba\001b") << QStringLiteral("\u2401B");
    QTest::newRow("overlapping") << QByteArray("aaaaaa") << QStringLiteral("aa");
}

// Slices of every width in characters, forward and backward: each match is
// found once, in the slice where it starts.
void TestPaneFind::slicesFindEachMatchOnce()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, query);

    const panetext::PaneFind find(query);
    const QList<panetext::PaneMatch> expected = referenceMatches(text, query, Qt::CaseInsensitive);
    // Guards the rows themselves: with fewer than two matches the loops below would say little
    // about finding each one once.
    QVERIFY(expected.size() >= 2);
    QCOMPARE(find.matchesIn(text, 0, text.size()), expected);

    // Slices are counted in characters and turned into byte offsets through this list, so no cut
    // falls inside a character. last is the number of characters, and offsets[last] is the end of
    // the text.
    const QList<qsizetype> offsets = boundaries(text);
    const qsizetype last = offsets.size() - 1;
    for (qsizetype width = 1; width <= 8; ++width) {
        QList<panetext::PaneMatch> forward;
        for (qsizetype slice = 0; slice < last; slice += width) {
            const qsizetype limit = offsets[qMin(slice + width, last)];
            // The search resumes one character after the match's start, not at its end, so
            // overlapping matches are found. In "aaaaaa" with width 2 the first slice yields the
            // matches at 0 and 1, the second ending past the slice. The range then becomes empty
            // and the loop ends.
            for (panetext::PaneMatch match = find.firstIn(text, offsets[slice], limit); match.isValid();
                 match = find.firstIn(text, offsets[offsets.indexOf(match.start) + 1], limit))
                forward.append(match);
        }
        QCOMPARE(forward, expected);

        QList<panetext::PaneMatch> backward;
        // These slices are laid out from the end of the text. Unless the width divides the number
        // of characters, the cuts fall in other places than in the forward pass.
        for (qsizetype slice = last; slice > 0; slice -= width) {
            const qsizetype floor = offsets[qMax(slice - width, qsizetype(0))];
            // The upper bound is exclusive, so passing match.start moves on to the match before,
            // including one that overlaps it.
            for (panetext::PaneMatch match = find.lastIn(text, floor, offsets[slice]); match.isValid();
                 match = find.lastIn(text, floor, match.start))
                backward.prepend(match);
        }
        QCOMPARE(backward, expected);
    }
}

void TestPaneFind::matchesInRange_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qsizetype>("begin");
    QTest::addColumn<qsizetype>("end");
    QTest::addColumn<QList<panetext::PaneMatch>>("expected");

    // The text "ab ab\nab ab\nab ab" has "ab" at 0, 3, 6, 9, 12 and 15.
    QTest::newRow("whole text") << QStringLiteral("ab") << qsizetype(0) << qsizetype(17)
                                << QList<panetext::PaneMatch>{{0, 2}, {3, 5}, {6, 8}, {9, 11}, {12, 14}, {15, 17}};
    // The match at 12 starts exactly at the end of the range and is left out, while the one at 6
    // starts at its beginning and is kept.
    QTest::newRow("the middle line") << QStringLiteral("ab") << qsizetype(6) << qsizetype(12)
                                     << QList<panetext::PaneMatch>{{6, 8}, {9, 11}};
    QTest::newRow("one starting before the range is left out")
        << QStringLiteral("ab") << qsizetype(7) << qsizetype(12) << QList<panetext::PaneMatch>{{9, 11}};
    QTest::newRow("one running past the range is kept")
        << QStringLiteral("ab") << qsizetype(4) << qsizetype(10) << QList<panetext::PaneMatch>{{6, 8}, {9, 11}};
    QTest::newRow("empty range") << QStringLiteral("ab") << qsizetype(5) << qsizetype(5) << QList<panetext::PaneMatch>{};
    // Each line has a "b a" inside it. The b at 4 and the a at 6 have an LF between them instead
    // of a space, and that must not count.
    QTest::newRow("never across a line") << QStringLiteral("b a") << qsizetype(0) << qsizetype(17)
                                         << QList<panetext::PaneMatch>{{1, 4}, {7, 10}, {13, 16}};
}

void TestPaneFind::matchesInRange()
{
    QFETCH(QString, query);
    QFETCH(qsizetype, begin);
    QFETCH(qsizetype, end);
    QFETCH(QList<panetext::PaneMatch>, expected);

    const QByteArray text("ab ab\nab ab\nab ab");
    QCOMPARE(panetext::PaneFind(query).matchesIn(text, begin, end), expected);
}

namespace {

// Pieces of random texts: letters with case partners of other lengths,
// controls and their symbols, line breaks, and characters of every length.
const QList<QByteArray> kPieces{"a", "b", "A", "B", "ab", " ", "k", "K", "\u212A", "s", "S", "\u017F", "ß", "ẞ",
                                "σ", "Σ", "ς", "ä", "Ä", "日", "本", "😀", "\n", "\r\n", "\r", "\t", "\001", "\u2401",
                                "\177", "\u2421", "\u0085", "\u009F", "\u2426", "\u240D", "\uFFFD"};

QByteArray randomText(QRandomGenerator &random, int pieces)
{
    QByteArray text;
    // Whole characters are joined, so the text is valid UTF-8. Neighbours can still combine, such
    // as a CR piece followed by an LF piece. With zero pieces the text is empty.
    for (int i = 0; i < pieces; ++i)
        text += kPieces.at(random.bounded(int(kPieces.size())));
    return text;
}

// A query as a user might type it: a piece of the text, or random pieces,
// with some letters in the other case and some controls as their symbols.
QString randomQuery(QRandomGenerator &random, const QByteArray &text)
{
    QList<char32_t> chars = codePointsOf(QString::fromUtf8(text));
    // The empty text has to be caught first, because the other branch picks a start below
    // chars.size(). Otherwise one query in four is made of random pieces and may well have no
    // match.
    if (chars.isEmpty() || random.bounded(4) == 0) {
        chars = codePointsOf(QString::fromUtf8(randomText(random, 1 + random.bounded(3))));
    } else {
        const qsizetype start = random.bounded(int(chars.size()));
        // mid stops at the end of the list, so a start near the end gives a shorter query, but one
        // of at least one character.
        chars = chars.mid(start, 1 + random.bounded(5));
    }
    for (char32_t &c : chars) {
        // Half of the draws leave the character alone. The expected matches are computed from the
        // changed query, so a change that loses the match is a valid case too.
        switch (random.bounded(6)) {
        case 0:
            c = QChar::toUpper(c);
            break;
        case 1:
            c = QChar::toLower(c);
            break;
        case 2:
            // Mirrors referenceKey, so the symbol should still find the control. Tab and LF stay
            // as they are, because their symbols find neither a tab nor a line break.
            if (c < 0x20 && c != U'\t' && c != U'\n')
                c += 0x2400;
            else if (c == 0x7F)
                c = 0x2421;
            else if (c >= 0x80 && c < 0xA0)
                c = 0x2426;
            break;
        default:
            break;
        }
    }
    return QString::fromUcs4(chars.constData(), chars.size());
}

} // namespace

void TestPaneFind::agreesWithReference()
{
    struct Check
    {
        QString what;
        QString actual;
        QString expected;
    };
    // The fixed seed makes each run go through the same texts and queries, so a failure can be
    // repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 1500; ++round) {
        const QByteArray text = randomText(random, round % 10 == 0 ? 200 : random.bounded(40));
        const QList<qsizetype> offsets = boundaries(text);
        // Picks a character start or the end of the text, so the searches are not asked to begin
        // inside a character.
        const auto anyOffset = [&] { return offsets.at(random.bounded(int(offsets.size()))); };
        for (int q = 0; q < 6; ++q) {
            const QString query = randomQuery(random, text);
            for (const Qt::CaseSensitivity sensitivity : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
                const panetext::PaneFind find(query, sensitivity);
                const QList<panetext::PaneMatch> all = referenceMatches(text, query, sensitivity);
                const qsizetype offset = anyOffset();
                const panetext::PaneMatch after = firstStartingIn(all, offset, text.size());
                const panetext::PaneMatch before = lastStartingIn(all, 0, offset);
                // Wrapping in the reference is a second look at the part before the offset, taken
                // only if nothing starts at or after it.
                const panetext::PaneMatch wrappedAfter = after.isValid() ? after : firstStartingIn(all, 0, offset);
                const panetext::PaneMatch wrappedBefore = before.isValid() ? before : lastStartingIn(all, offset, text.size());
                // From 1 to 16 bytes, so a slice can be smaller than a single character of up to
                // four bytes.
                const qsizetype slice = 1 + random.bounded(16);
                // from and to are drawn independently, so the range can be empty or reversed. The
                // reference finds nothing then, and firstIn and lastIn must do the same.
                const qsizetype from = anyOffset();
                const qsizetype to = anyOffset();
                const QString at = QStringLiteral(" from %1").arg(offset);
                const QString range = QStringLiteral(" in [%1, %2)").arg(from).arg(to);
                const QList<Check> checks{
                    {QStringLiteral("all"), describe(find.matchesIn(text, 0, text.size())), describe(all)},
                    {QStringLiteral("next") + at, describe(find.next(text, offset)), describe(after)},
                    {QStringLiteral("previous") + at, describe(find.previous(text, offset)), describe(before)},
                    {QStringLiteral("next, wrapping") + at, describe(find.next(text, offset, panetext::PaneFindWrap::Around)),
                     describe(wrappedAfter)},
                    {QStringLiteral("previous, wrapping") + at,
                     describe(find.previous(text, offset, panetext::PaneFindWrap::Around)), describe(wrappedBefore)},
                    {QStringLiteral("run forward") + at,
                     describe(runToEnd(find, text, offset, panetext::PaneFindRun::Direction::Forward, panetext::PaneFindWrap::Around, slice)),
                     describe(wrappedAfter)},
                    {QStringLiteral("run backward") + at,
                     describe(runToEnd(find, text, offset, panetext::PaneFindRun::Direction::Backward, panetext::PaneFindWrap::Around, slice)),
                     describe(wrappedBefore)},
                    {QStringLiteral("first") + range, describe(find.firstIn(text, from, to)),
                     describe(firstStartingIn(all, from, to))},
                    {QStringLiteral("last") + range, describe(find.lastIn(text, from, to)),
                     describe(lastStartingIn(all, from, to))},
                };
                for (const Check &check : checks) {
                    if (check.actual == check.expected)
                        continue;
                    // Percent encoding makes controls and line breaks readable, with spaces kept
                    // as they are. The values go into one arg call, which replaces all markers in
                    // a single pass; chained calls could take a "%01" from the encoded text for a
                    // marker.
                    const QString failure = QStringLiteral("text %1, query %2, %3, %4: got %5, expected %6")
                                                .arg(QString::fromLatin1(text.toPercentEncoding(" ")),
                                                     QString::fromLatin1(query.toUtf8().toPercentEncoding(" ")),
                                                     sensitivity == Qt::CaseSensitive ? QStringLiteral("exact")
                                                                                      : QStringLiteral("folded"),
                                                     check.what, check.actual, check.expected);
                    // QFAIL returns from the test function, so the first difference ends the test.
                    QFAIL(qPrintable(failure));
                }
            }
        }
    }
}

// Creates a main with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPaneFind)
#include "tst_panefind.moc"
