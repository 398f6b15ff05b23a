// The text model of the output pane, checked against plain reference
// implementations over many generated texts.
#include "panetext/columns.h"
#include "panetext/displaystring.h"
#include "panetext/panetext.h"
#include "panetext/selectionmimedata.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Checks PaneText by comparing its line table, column counts and UTF-16 offsets with values
// recounted the slow way. A text is set whole or grown by append, and both ways must lead to the
// same answers, also when the model is queried in between. Positions are byte offsets, and a line
// is the half-open range before its break. Where random input is used, the line and offset tests
// recount from the bytes the model holds, not from the input. The last two tests cover the display
// of control characters and the clipboard data of a selection.
struct ReferenceLine
{
    qsizetype start;
    qsizetype end;
};

// Lines split the simple way: at each LF, without a CR right before it.
QList<ReferenceLine> referenceLines(const QByteArray &bytes)
{
    QList<ReferenceLine> lines;
    qsizetype start = 0;
    // Runs one step past the last byte, so the final line is closed without an LF. "ab\n" gives
    // [0, 2) and [3, 3), and an empty text gives one empty line.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes.at(i) == '\n') {
            qsizetype end = i;
            // Only a CR right before an actual LF is dropped; one at the end of the text stays in
            // the line. The test end > start keeps the look back inside the current line.
            if (i < bytes.size() && end > start && bytes.at(end - 1) == '\r')
                --end;
            lines.append({start, end});
            start = i + 1;
        }
    }
    return lines;
}

// Counts from the start of the line, one code point at a time. Character widths come from the
// library's own widthOf, so this checks the sums and the tab stops rather than the widths.
qsizetype referenceColumns(const QString &line)
{
    qsizetype column = 0;
    for (const char32_t c : line.toUcs4()) {
        if (c == '\t')
            column += 8 - column % 8;
        else
            column += panetext::columns::widthOf(c);
    }
    return column;
}

QByteArray randomText(QRandomGenerator &random, int length)
{
    // The LF is listed twice to make line breaks more frequent. The NUL needs an explicit length,
    // because a plain C string would end at it.
    static const QList<QByteArray> pieces{"a", "b", "\n", "\n", "\r", "\r\n", "\t", QByteArray("\0", 1),
                                          "é", "日", "😀", "e\xCC\x81", "  ", "0123456789",
                                          "\b", "\x1b[31m", "\x1b[1;4m", "\x1b[0m", "\x1b[K", "\x1b[1K",
                                          "\x1b[2K", "\x1b]0;title\x07", "\x1b[?25l"};
    QByteArray bytes;
    // length is a minimum: pieces are added whole, so the last one can go beyond it.
    while (bytes.size() < length)
        bytes += pieces.at(random.bounded(int(pieces.size())));
    return bytes;
}

} // namespace

class TestPaneText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineTable_data();
    void lineTable();
    void lineTableMatchesReference();
    void utf16OffsetsMatchQString();
    void columnsOfLongLine();
    void appendingEqualsSettingWhole();
    void growingLineKeepsItsColumns();
    void controlCharactersShowAsPlaceholders();
    void selectionMimeDataIsLazyAndExact();
};

void TestPaneText::lineTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<qsizetype>("widest");

    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{QByteArray()} << qsizetype(0);
    QTest::newRow("one line") << QByteArray("abc") << QList<QByteArray>{"abc"} << qsizetype(3);
    QTest::newRow("final LF opens an empty line") << QByteArray("ab\n") << QList<QByteArray>{"ab", ""} << qsizetype(2);
    QTest::newRow("CR LF is one break") << QByteArray("ab\r\ncd\r\n")
                                        << QList<QByteArray>{"ab", "cd", ""} << qsizetype(2);
    // The first line reaches column 8 with its tab and 9 with the x, the second reaches 16 with
    // two tabs. The widest line is therefore not the one with the most characters.
    QTest::newRow("tab to the next multiple of 8") << QByteArray("abc\tx\n\t\t") << QList<QByteArray>{"abc\tx", "\t\t"}
                                                   << qsizetype(16);
    QTest::newRow("Japanese is two columns") << QByteArray("日本語\nab") << QList<QByteArray>{"日本語", "ab"}
                                             << qsizetype(6);
    QTest::newRow("combining mark takes none") << QByteArray("e\xCC\x81") << QList<QByteArray>{"e\xCC\x81"}
                                               << qsizetype(1);
    // The length 3 is given because the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL is one column") << QByteArray("a\0b", 3) << QList<QByteArray>{QByteArray("a\0b", 3)}
                                       << qsizetype(3);
    // The CR is byte 7 and the LF byte 8, so the pair is split between two eight-byte words.
    QTest::newRow("line break across a word boundary") << QByteArray("1234567\r\n89") << QList<QByteArray>{"1234567", "89"}
                                                       << qsizetype(7);
}

void TestPaneText::lineTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(qsizetype, widest);

    panetext::PaneText text;
    text.setUtf8(bytes);
    QCOMPARE(text.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(text.textBetween(text.lineStart(i), text.lineEnd(i)), QString::fromUtf8(lines.at(i)));
    QCOMPARE(text.widestColumns(), widest);
    QCOMPARE(text.text(), QString::fromUtf8(bytes));
}

void TestPaneText::lineTableMatchesReference()
{
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        panetext::PaneText text;
        text.setUtf8(randomText(random, random.bounded(1, 200)));
        // The expected lines are taken from the bytes the model returns, so this test judges the
        // line table and not what setUtf8 does with the input.
        const QList<ReferenceLine> expected = referenceLines(text.bytes());
        QCOMPARE(text.lineCount(), expected.size());
        qsizetype widest = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(text.lineStart(i), expected.at(i).start);
            QCOMPARE(text.lineEnd(i), expected.at(i).end);
            // The end of a line, where its break or the end of the text is, still belongs to that
            // line.
            QCOMPARE(text.lineAt(expected.at(i).end), i);
            widest = std::max(widest, referenceColumns(text.textBetween(expected.at(i).start, expected.at(i).end)));
        }
        QCOMPARE(text.widestColumns(), widest);
    }
}

void TestPaneText::utf16OffsetsMatchQString()
{
    QRandomGenerator random(7);
    // Several index blocks, so lookups cross block boundaries.
    panetext::PaneText text;
    text.setUtf8(randomText(random, 20000));
    const QByteArray bytes = text.bytes();
    QCOMPARE(text.utf16Size(), QString::fromUtf8(bytes).size());
    qsizetype units = 0;
    for (qsizetype offset = 0;;) {
        // Both directions are checked at each position, and the end of the text is included, since
        // the loop leaves only after these two lines.
        QCOMPARE(text.utf16At(offset), units);
        QCOMPARE(text.offsetAtUtf16(units), offset);
        if (offset == bytes.size())
            break;
        const qsizetype next = text.nextPosition(offset);
        // units is counted up by decoding each step on its own, independent of the model's index.
        // A step must cover whole characters, or the decoding would produce replacement
        // characters.
        units += QString::fromUtf8(bytes.mid(offset, next - offset)).size();
        offset = next;
    }
}

void TestPaneText::columnsOfLongLine()
{
    // A long line with tabs and wide characters: the marks must give the
    // same columns as counting from the start.
    QRandomGenerator random(99);
    panetext::PaneText text;
    // Replacing the LF and CR bytes leaves one single line, which the check of lineCount below
    // confirms.
    text.setUtf8(randomText(random, 30000).replace('\n', 'x').replace('\r', 'y'));
    const QByteArray line = text.bytes();
    QCOMPARE(text.lineCount(), 1);
    for (qsizetype offset = 0; offset < line.size(); offset += 997) {
        offset = text.snap(offset);
        const qsizetype column = referenceColumns(text.textBetween(0, offset));
        QCOMPARE(text.columnAt(0, offset), column);
        // The offset found may differ from the one asked about, because a combining mark takes no
        // column and several offsets can share one. So the columns are compared, not the offsets.
        const auto [found, foundColumn] = text.offsetAtColumn(0, column);
        QCOMPARE(foundColumn, column);
        QCOMPARE(text.columnAt(0, found), column);
    }
}

// The start of the character at offset or, inside one, of the next.
qsizetype characterBoundaryAtOrAfter(const QByteArray &bytes, qsizetype offset)
{
    while (offset < bytes.size() && (uchar(bytes.at(offset)) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

void TestPaneText::appendingEqualsSettingWhole()
{
    QRandomGenerator random(31337);
    for (int round = 0; round < 300; ++round) {
        // Long lines now and then, so the column marks of a growing last line
        // are built and must grow with it: letters, then control characters
        // (a long line of NUL bytes), and a CR that an LF later ends.
        QByteArray bytes = randomText(random, random.bounded(1, 400));
        // Every thirtieth round adds a long run of letters, and the rounds halfway between add
        // long runs of NUL bytes with a lone CR among them.
        if (round % 30 == 0)
            bytes += QByteArray(9000 + random.bounded(4000), 'w') + "日\tz";
        if (round % 30 == 15)
            bytes += QByteArray(9000 + random.bounded(4000), '\0') + "\t日\r" + QByteArray(5000, '\0') + "\r\nz";
        panetext::PaneText whole;
        whole.setUtf8(bytes);
        panetext::PaneText grown;
        for (qsizetype at = 0; at < bytes.size();) {
            // The step can be 0, which makes an empty append. Pieces end at character boundaries
            // but can separate a CR from its LF or cut an escape sequence in two.
            const qsizetype next =
                characterBoundaryAtOrAfter(bytes, std::min<qsizetype>(bytes.size(), at + random.bounded(0, 40)));
            grown.append(QByteArrayView(bytes).sliced(at, next - at));
            at = next;
            // Looked at between pieces, so lazily built tables must grow too.
            if (random.bounded(8) == 0) {
                QCOMPARE(grown.utf16Size(), QString::fromUtf8(grown.bytes()).size());
                const qsizetype last = grown.lineCount() - 1;
                panetext::PaneText sofar;
                // The same bytes set in one go are the yardstick for the text grown so far.
                sofar.setUtf8(bytes.first(at));
                // The line before first: its marks may have been made while it grew.
                if (last > 0) {
                    const qsizetype endColumn = sofar.columnAt(last - 1, sofar.lineEnd(last - 1));
                    QCOMPARE(grown.offsetAtColumn(last - 1, endColumn + 1), sofar.offsetAtColumn(last - 1, endColumn + 1));
                }
                // The + 1 lets the end of the line be picked, and it keeps the bound above zero
                // when the line is empty.
                const qsizetype inside = grown.snap(grown.lineStart(last) + random.bounded(grown.lineEnd(last) - grown.lineStart(last) + 1));
                QCOMPARE(grown.columnAt(last, inside), sofar.columnAt(last, inside));
                const qsizetype column = grown.columnAt(last, grown.lineEnd(last));
                QCOMPARE(column, sofar.columnAt(last, sofar.lineEnd(last)));
                QCOMPARE(grown.offsetAtColumn(last, column / 2), sofar.offsetAtColumn(last, column / 2));
            }
        }
        QCOMPARE(grown.bytes(), whole.bytes());
        QCOMPARE(grown.lineCount(), whole.lineCount());
        for (qsizetype line = 0; line < whole.lineCount(); ++line) {
            QCOMPARE(grown.lineStart(line), whole.lineStart(line));
            QCOMPARE(grown.lineEnd(line), whole.lineEnd(line));
            QCOMPARE(grown.columnAt(line, grown.lineEnd(line)), whole.columnAt(line, whole.lineEnd(line)));
        }
        QCOMPARE(grown.widestColumns(), whole.widestColumns());
        QCOMPARE(grown.utf16Size(), whole.utf16Size());
        const QByteArray &shown = whole.bytes();
        // Goes from character to character and includes the end. From there, offset + 1 is past
        // the size and comes back unchanged, which ends the loop.
        for (qsizetype offset = 0; offset <= shown.size(); offset = characterBoundaryAtOrAfter(shown, offset + 1)) {
            QCOMPARE(grown.utf16At(offset), whole.utf16At(offset));
            QCOMPARE(grown.offsetAtUtf16(whole.utf16At(offset)), offset);
        }
    }
}

void TestPaneText::growingLineKeepsItsColumns()
{
    // A long line of NUL bytes, looked at while it grows; its CR becomes part
    // of the line break when the LF comes.
    panetext::PaneText grown;
    QByteArray bytes;
    // The third piece ends in a CR that is still part of the line. When the last piece brings the
    // LF, the line ends before that CR, so endColumn is taken anew in each round.
    for (const QByteArray &piece : {QByteArray(10000, '\0'), QByteArray("\t日"), QByteArray(7000, '\0') + '\r',
                                    QByteArray("\n")}) {
        bytes += piece;
        grown.append(piece);
        panetext::PaneText whole;
        whole.setUtf8(bytes);
        const qsizetype endColumn = whole.columnAt(0, whole.lineEnd(0));
        // Asks at the start, inside the line and on both sides of its end. endColumn - 1 is not
        // negative, as the first piece alone is 10000 bytes of NUL.
        for (const qsizetype column : {qsizetype(0), endColumn / 3, endColumn - 1, endColumn, endColumn + 1})
            QCOMPARE(grown.offsetAtColumn(0, column), whole.offsetAtColumn(0, column));
        QCOMPARE(grown.columnAt(0, grown.lineEnd(0)), endColumn);
    }
}

void TestPaneText::controlCharactersShowAsPlaceholders()
{
    // The length 10 is needed for the NUL inside. The last two bytes are the single character
    // U+0085.
    const QByteArray bytes("a\0b\rc\td\x7F\xC2\x85", 10);
    const QString shown = panetext::displayString(bytes.constData(), bytes.size());
    QCOMPARE(shown, QStringLiteral("a\u2400b\u240Dc\td\u2421\u2426"));
    // Each control is replaced by one UTF-16 unit, so the shown string is as long as the plainly
    // decoded one and offsets fit both.
    QCOMPARE(shown.size(), QString::fromUtf8(bytes).size());
}

void TestPaneText::selectionMimeDataIsLazyAndExact()
{
    const QByteArray bytes("ab日本\r\ncd");
    // Bytes 2 to 10 are the two three-byte characters and the CR LF. The line break must come out
    // unchanged, both as text and as UTF-8 data.
    panetext::SelectionMimeData data(bytes, 2, 10);
    QVERIFY(data.hasText());
    QCOMPARE(data.text(), QStringLiteral("日本\r\n"));
    QCOMPARE(data.data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("日本\r\n"));
}

QTEST_GUILESS_MAIN(TestPaneText)
#include "tst_panetext.moc"
