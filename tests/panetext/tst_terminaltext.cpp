// Output read as a terminal shows it: what the pane's text holds for each
// byte sequence, whole and split at every byte across two reads, and the
// style runs that SGR sequences leave beside it.
#include "panetext/panetext.h"
#include "panetext/textstring.h"
#include "codec/codepage.h"

#include <QTest>

using panetext::TerminalColor;
using panetext::TextStyle;

namespace {

// The pane's text of output read in the given pieces, each decoded as the
// live capture decodes it.
QByteArray shownInPieces(const QByteArrayList &pieces, panetext::PaneText &text)
{
    // One decoder serves all the pieces, so a character whose bytes are cut between two pieces is
    // completed by the second. A decoder for each piece would turn both halves into replacement
    // characters.
    codec::Utf8Stream stream;
    text.clear();
    for (const QByteArray &piece : pieces) {
        QByteArray decoded;
        stream.decode(piece, decoded);
        text.append(decoded);
    }
    // Bytes of a character that never got its end come out only here; without this step a text cut
    // off inside a character would differ from the same output read whole.
    QByteArray rest;
    stream.finish(rest);
    text.append(rest);
    return text.bytes();
}

// Gives "foreground/background" and then the names of the set flags, such as "208/- bold under".
// The expected strings in styleRuns_data are compared with this exactly.
QString describe(const TextStyle &style)
{
    const auto color = [](TerminalColor c) {
        switch (c.kind()) {
        case TerminalColor::Kind::Default:
            return QStringLiteral("-");
        case TerminalColor::Kind::Indexed:
            return QString::number(c.index());
        case TerminalColor::Kind::Rgb:
            // Each part is two hex digits padded with a zero, so 10, 20, 30 gives #0a141e.
            return QStringLiteral("#%1%2%3")
                .arg(c.red(), 2, 16, QLatin1Char('0'))
                .arg(c.green(), 2, 16, QLatin1Char('0'))
                .arg(c.blue(), 2, 16, QLatin1Char('0'));
        }
        return QString();
    };
    QStringList parts{color(style.foreground) + QLatin1Char('/') + color(style.background)};
    // The order of this table is the order of the names in the result, whatever order the sequence
    // set them in: ESC[7;2;3;9m reads "faint italic inverse strike".
    const std::pair<TextStyle::Flag, const char *> flags[] = {
        {TextStyle::Bold, "bold"},       {TextStyle::Faint, "faint"},     {TextStyle::Italic, "italic"},
        {TextStyle::Underline, "under"}, {TextStyle::Inverse, "inverse"}, {TextStyle::Strikeout, "strike"},
        {TextStyle::Conceal, "conceal"},
    };
    for (const auto &[flag, name] : flags)
        if (style.has(flag))
            parts << QLatin1String(name);
    return parts.join(QLatin1Char(' '));
}

// Runs as "start:style" items, the plain style as "-/-".
QByteArrayList runsOf(const panetext::PaneText &text)
{
    // A run has only a start here; it reaches to the start of the next run or the end of the text.
    // Plain text before the first run has no run at all.
    QByteArrayList runs;
    const panetext::StyleRuns &styleRuns = text.styleRuns();
    for (qsizetype i = 0; i < styleRuns.count(); ++i) {
        const auto run = styleRuns.run(i);
        runs << QByteArray::number(run.start) + ':' + describe(text.style(run.style)).toUtf8();
    }
    return runs;
}

} // namespace

// The two table tests compare output read whole with the same output read in two pieces; the other
// three append to one text many times and check that its line, width and run tables follow the
// rewrites.
class TestTerminalText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the _data slot first and then the slot of the same name once for each row. The
    // column names and types must match what that slot fetches.
    void shownText_data();
    void shownText();
    void styleRuns_data();
    void styleRuns();
    void progressLineRewrittenOftenStaysOneShortLine();
    void rewritesKeepTheTablesRight();
    void manyRunsFoundAndRewritten();
};

void TestTerminalText::shownText_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("plain lines") << QByteArray("total 8\nabc\n") << QByteArray("total 8\nabc\n");
    QTest::newRow("progress line") << QByteArray("progress 10%\rprogress 100%\n") << QByteArray("progress 100%\n");
    QTest::newRow("CR LF is one break") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    // Only the CR directly before the LF belongs to the break; the one before it just returns to
    // the line's start.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("shorter text overwrites the start") << QByteArray("abcdef\rXY\n") << QByteArray("XYcdef\n");
    QTest::newRow("CR at the end") << QByteArray("abc\r") << QByteArray("abc");
    QTest::newRow("CR then CR LF") << QByteArray("ab\rc\r\n") << QByteArray("cb\r\n");
    QTest::newRow("ended lines stay") << QByteArray("one\ntwo\rTWO\n\rx") << QByteArray("one\nTWO\nx");
    QTest::newRow("CR-only lines") << QByteArray("line 1\rline 2\rline 3\r") << QByteArray("line 3");
    QTest::newRow("backspace") << QByteArray("abc\b\bXY") << QByteArray("aXY");
    QTest::newRow("backspace at the start") << QByteArray("\b\bab\n\bc") << QByteArray("ab\nc");
    QTest::newRow("spinner") << QByteArray("working |\b/\b-\b\\\bdone\n") << QByteArray("working done\n");
    // The backspace leads from column 4 to column 3, the right half of 本. The X takes that half,
    // and the left half, which cannot stand alone, becomes a blank.
    QTest::newRow("backspace over a wide character") << QByteArray("日本\bX") << QByteArray("日 X");
    QTest::newRow("narrow over half a wide character") << QByteArray("日本語\rX") << QByteArray("X 本語");
    QTest::newRow("wide over two narrow") << QByteArray("abc\r日") << QByteArray("日c");
    // The letter and its combining mark share one cell, so one backspace reaches it and the x
    // replaces both.
    QTest::newRow("backspace over a combining mark") << QByteArray("e\xCC\x81\bx") << QByteArray("x");
    // The tab moves to column 8 without erasing what it passes, and the X replaces the i there.
    QTest::newRow("tab moves over the line") << QByteArray("abcdefghij\r\tX") << QByteArray("abcdefghXj");
    // Past the end of the line there is nothing to pass over, so the tabs are stored as tabs.
    QTest::newRow("tab past the end") << QByteArray("abc\r\t\tX") << QByteArray("abc\t\tX");
    QTest::newRow("plain tabs") << QByteArray("a\tb\n") << QByteArray("a\tb\n");
    QTest::newRow("erase to the end") << QByteArray("abcdef\b\b\b\x1b[K") << QByteArray("abc");
    QTest::newRow("erase after CR") << QByteArray("abcdef\r\x1b[Kxy\n") << QByteArray("xy\n");
    // The cell under the cursor is erased too: with the cursor at column 3, columns 0 to 3 turn
    // blank and "ef" stays.
    QTest::newRow("erase to the cursor") << QByteArray("abcdef\b\b\b\x1b[1K") << QByteArray("    ef");
    QTest::newRow("erase to the cursor at the end") << QByteArray("abc\b\x1b[1Kx") << QByteArray("  x");
    // The erased part covers columns 0 to 9. The a, b and c become blanks, but the tab already
    // shows as blank and stays as it is, which keeps d at column 10.
    QTest::newRow("erase to the cursor keeps tabs") << QByteArray("a\tbcd\b\b\x1b[1K") << QByteArray(" \t  d");
    // The cursor remains at column 3, so the new text starts after three blanks.
    QTest::newRow("erase the line, cursor stays") << QByteArray("abc\x1b[2Kxy") << QByteArray("   xy");
    QTest::newRow("erase the line, then CR") << QByteArray("abc\x1b[2K\rxy") << QByteArray("xy");
    QTest::newRow("erased line left empty") << QByteArray("abc\x1b[2K\nz") << QByteArray("\nz");
    QTest::newRow("SGR colours and bold")
        << QByteArray("\x1b[32mgreen\x1b[0m and \x1b[1mbold\x1b[0m\n") << QByteArray("green and bold\n");
    QTest::newRow("grep colours") << QByteArray("\x1b[01;31m\x1b[Kfoo\x1b[m\x1b[K bar\n") << QByteArray("foo bar\n");
    QTest::newRow("256 and 24-bit colours")
        << QByteArray("\x1b[38;5;208mx\x1b[48;2;1;2;3my\x1b[38:2::10:20:30mz\x1b[m") << QByteArray("xyz");
    QTest::newRow("OSC title ended by BEL") << QByteArray("\x1b]0;title\x07text") << QByteArray("text");
    QTest::newRow("OSC title ended by ST") << QByteArray("\x1b]2;t\x1b\\text") << QByteArray("text");
    QTest::newRow("OSC hyperlink") << QByteArray("\x1b]8;;http://x/\x1b\\link\x1b]8;;\x1b\\.")
                                   << QByteArray("link.");
    QTest::newRow("OSC without an end stops at LF") << QByteArray("\x1b]0;never ends\nnext") << QByteArray("\nnext");
    QTest::newRow("DCS") << QByteArray("\x1bPq#0;2;0;0;0\x1b\\z") << QByteArray("z");
    // Going up stops at the first row, so b follows a. Row 10, column 5 then needs nine line
    // breaks and four blanks before the c. The last move writes nothing and leaves no trace.
    QTest::newRow("cursor moves") << QByteArray("a\x1b[2Ab\x1b[10;5Hc\x1b[3D") << QByteArray("ab\n\n\n\n\n\n\n\n\n    c");
    QTest::newRow("screen clears") << QByteArray("\x1b[2J\x1b[Hhello\x1b[J") << QByteArray("hello");
    QTest::newRow("private modes") << QByteArray("\x1b[?25l\x1b[?1049hx\x1b[?25h\x1b[>4;2m") << QByteArray("x");
    // ESC 7 saves column 0 and ESC 8 returns there, so the b overwrites the a.
    QTest::newRow("short escapes") << QByteArray("\x1b" "7a\x1b" "8\x1b(Bb\x1b=c\x1b#8") << QByteArray("bc");
    QTest::newRow("ESC ESC") << QByteArray("\x1b\x1b[1mx") << QByteArray("x");
    QTest::newRow("ESC at the end") << QByteArray("abc\x1b") << QByteArray("abc");
    QTest::newRow("sequence at the end") << QByteArray("abc\x1b[3") << QByteArray("abc");
    QTest::newRow("CAN cancels") << QByteArray("\x1b[31\x18x") << QByteArray("x");
    // The LF acts at once and the sequence goes on after it, so the a is its final byte: move
    // right by 3. That puts the b at column 3 of the new line.
    QTest::newRow("LF inside a sequence") << QByteArray("\x1b[3\nab") << QByteArray("\n   b");
    QTest::newRow("non-ASCII ends a sequence") << QByteArray("\x1b[31日x") << QByteArray("日x");
    QTest::newRow("invalid UTF-8 ends a sequence") << QByteArray("\x1b[31\xFFm") << QByteArray("\xEF\xBF\xBDm");
    // The unfinished E6 97 at the end is replaced as well, and after the CR it is written over
    // replacement text at the line's start, so the line looks unchanged.
    QTest::newRow("invalid UTF-8 around") << QByteArray("\xC3\x1b[1m\xFF" "ab\r\xE6\x97") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD" "ab");
    // The size is given because a QByteArray made from a plain C string would stop at the first
    // NUL.
    QTest::newRow("NUL bytes stay") << QByteArray("a\0\x1b[1mb\0", 8) << QByteArray("a\0b\0", 4);
    QTest::newRow("NUL inside a sequence") << QByteArray("\x1b[1\0mX", 6) << QByteArray("X");
    QTest::newRow("NUL in a title") << QByteArray("\x1b]0;a\0b\x07z", 9) << QByteArray("z");
    // The mark must survive both behind a sequence and at the start of a later line.
    QTest::newRow("byte-order mark after a sequence") << QByteArray("\x1b[1m\xEF\xBB\xBFx\n\xEF\xBB\xBFy")
                                                      << QByteArray("\xEF\xBB\xBFx\n\xEF\xBB\xBFy");
    // C0 controls inside a sequence act; CAN and SUB abort it; a C1 ST
    // ends a control string.
    QTest::newRow("LF inside SGR") << QByteArray("\x1b[3\n1mX") << QByteArray("\nX");
    QTest::newRow("CR inside SGR") << QByteArray("ab\x1b[31\rmX") << QByteArray("Xb");
    QTest::newRow("SUB cancels") << QByteArray("\x1b[31\x1ax") << QByteArray("x");
    QTest::newRow("OSC ended by C1 ST") << QByteArray("\x1b]0;title\xC2\x9Ctext") << QByteArray("text");
    QTest::newRow("DCS ended by C1 ST") << QByteArray("\x1bPq#0\xC2\x9Cz") << QByteArray("z");
    // The line as a row of columns.
    QTest::newRow("backspace into wide characters") << QByteArray("status: 処理中\b\b\b\b\b\b完了\n")
                                                    << QByteArray("status: 完了中\n");
    // The tab fills columns 2 to 7 and the Z lands on column 7. The tab can no longer reach its
    // stop, so it is replaced by five blanks.
    QTest::newRow("narrow into a tab's gap") << QByteArray("ab\tc\b\bZ") << QByteArray("ab     Zc");
    QTest::newRow("CHA and erase line") << QByteArray("\x1b[1G\x1b[2K10%\x1b[1G\x1b[2K20%") << QByteArray("20%");
    QTest::newRow("npm spinner") << QByteArray("\x1b[1G\x1b[0K\xE2\xA0\x8B fetch\x1b[1G\x1b[0K") << QByteArray("");
    QTest::newRow("CHA") << QByteArray("abcdef\x1b[3GX") << QByteArray("abXdef");
    QTest::newRow("HPA") << QByteArray("abcdef\x1b[3`X") << QByteArray("abXdef");
    QTest::newRow("CUB") << QByteArray("abcdef\x1b[2DX") << QByteArray("abcdXf");
    QTest::newRow("CUF past the end") << QByteArray("ab\x1b[3CX") << QByteArray("ab   X");
    QTest::newRow("ECH") << QByteArray("abcdef\x1b[3G\x1b[2X") << QByteArray("ab  ef");
    QTest::newRow("DCH") << QByteArray("abcdef\x1b[3G\x1b[2P") << QByteArray("abef");
    QTest::newRow("ICH") << QByteArray("abcdef\x1b[3G\x1b[2@") << QByteArray("ab  cdef");
    // After the deletion x stands at column 7, where no tab stop is, so the gap has to become five
    // blanks; a kept tab would push x back to column 8.
    QTest::newRow("DCH keeps a tab's place") << QByteArray("abc\tx\x1b[1G\x1b[P") << QByteArray("bc     x");
    QTest::newRow("conceal keeps the text") << QByteArray("\x1b[8msecret\x1b[28m!") << QByteArray("secret!");
    // The last lines as a screen.
    QTest::newRow("layers rewritten")
        << QByteArray("layer1 wait\nlayer2 wait\n\x1b[2A\x1b[2Klayer1 done\n\x1b[2Klayer2 done\n")
        << QByteArray("layer1 done\nlayer2 done\n");
    QTest::newRow("CPL and CNL") << QByteArray("a\nb\nc\x1b[2FX\x1b[1EY") << QByteArray("X\nY\nc");
    // Only the row changes: the cursor stays at column 1, so the X comes after the b.
    QTest::newRow("VPA") << QByteArray("a\nb\nc\x1b[2dX") << QByteArray("a\nbX\nc");
    QTest::newRow("CUP and HVP") << QByteArray("aaa\nbbb\n\x1b[1;2HX\x1b[2;3fY") << QByteArray("aXa\nbbY\n");
    QTest::newRow("DECSC and DECRC") << QByteArray("one\x1b" "7\ntwo\x1b" "8!") << QByteArray("one!\ntwo");
    QTest::newRow("CSI s and u") << QByteArray("ab\x1b[s\ncd\x1b[uX") << QByteArray("abX\ncd");
    // The first ESC M moves up from b to column 1 of the top row. The second is already at the
    // top, so an empty line comes in above, and the Y keeps column 2.
    QTest::newRow("reverse index, scrolling down at the top") << QByteArray("a\nb\x1bMX\x1bMY") << QByteArray("  Y\naX\nb");
    // The line breaks below the cursor go as well, not just the characters, so no empty lines are
    // left behind.
    QTest::newRow("ED 0") << QByteArray("a\nbcd\ne\nf\x1b[2;2H\x1b[J") << QByteArray("a\nb");
    QTest::newRow("ED 1") << QByteArray("a\nbcd\ne\x1b[2;2H\x1b[1J") << QByteArray("\n  d\ne");
    QTest::newRow("ED 2") << QByteArray("a\nb\nc\x1b[2;1H\x1b[2Jx") << QByteArray("\nx");
    QTest::newRow("clear and home") << QByteArray("old\n\x1b[H\x1b[2J\x1b[3Jnew\n") << QByteArray("new\n");
    // The first erase leaves a blank in column 0 before the b. Once the b is erased too, that
    // blank ends the line and must go with it.
    QTest::newRow("a blank erased again later") << QByteArray("ab\nc\x1b[1;1H\x1b[1K\x1b[2;1H\x1b[1;2H\x1b[K")
                                                 << QByteArray("\nc");
    // The mark takes no column, so the backspace goes from 16 to 15, the last column of the second
    // tab. That tab becomes seven blanks and the 8, while the first tab stays.
    QTest::newRow("a mark after a tab, then a backspace") << QByteArray("\t\t\xEF\xBB\xBF\b8")
                                                           << QByteArray("\t       8");
    QTest::newRow("a mark at the start of a rewritten line") << QByteArray("\xEF\xBB\xBF" "abc\rX")
                                                              << QByteArray("Xbc");
    // Counts stop at 65535: seventeen of them push "bc" past 2^20 columns.
    QTest::newRow("insertions push nothing past the margin")
        << QByteArray("abc\x1b[2G") + QByteArray("\x1b[65535@").repeated(17) + "X" << QByteArray("aX");
    // The erase with a background set leaves a painted blank, and the mark joins that cell. The
    // second erase must remove the mark and still leave exactly one blank.
    QTest::newRow("a mark on an erased cell, erased again")
        << QByteArray("y\x1b[47m\x1b[2K\xCC\x81\r\x1b[K") << QByteArray(" ");
    QTest::newRow("up stops at the top") << QByteArray("a\nb\x1b[9AX") << QByteArray("aX\nb");
    {
        // Sixty lines: the screen's top is line 11, and nothing above it moves.
        QByteArray sixty;
        // The last line break opens an empty 61st line where the cursor stands, so the 50 rows of
        // the screen hold the lines numbered 11 to 60.
        for (int i = 0; i < 60; ++i)
            sixty += QByteArray::number(i) + '\n';
        const QByteArray above = sixty.first(sixty.indexOf("11\n"));
        const QByteArray rest = sixty.sliced(above.size());
        // The X replaces the first digit of "11", so the rest goes on from its second character.
        QTest::newRow("up stops at the screen's top") << sixty + "\x1b[100AX" << above + "X" + rest.sliced(1);
        QTest::newRow("home is the screen's top") << sixty + "\x1b[HY" << above + "Y" + rest.sliced(1);
        // The Z lands on row 2 of the screen, line "12". Four characters are skipped: "11", its
        // line break and the 1 that the Z replaces.
        QTest::newRow("save and restore on the screen")
            << sixty + "\x1b[2;1H\x1b[s\x1b[H\x1b[uZ" << above + "11\nZ" + rest.sliced(4);
        // The cursor stays on the last of 50 emptied rows, and 49 line breaks are needed to hold
        // that place.
        QTest::newRow("ED 2 keeps what is above") << sixty + "\x1b[2J" << above + QByteArray(49, '\n');
    }
    // C2 9B is the C1 form of CSI in UTF-8. It starts no sequence here and is kept as text.
    QTest::newRow("C1 controls and DEL stay") << QByteArray("a\xC2\x9B" "b\x7F") << QByteArray("a\xC2\x9B" "b\x7F");
}

void TestTerminalText::shownText()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, shown);

    panetext::PaneText whole;
    // setUtf8 gets output already made valid, while the split reading below gets the raw bytes and
    // decodes them as a stream. Both ways must agree on invalid input too.
    whole.setUtf8(codec::toValidUtf8(output));
    QCOMPARE(whole.bytes(), shown);
    // The cut runs from 0 to the full size, so it also falls inside characters and sequences, and
    // the first and last rounds have one empty piece.
    for (qsizetype cut = 0; cut <= output.size(); ++cut) {
        panetext::PaneText split;
        const QByteArray bytes = shownInPieces({output.first(cut), output.sliced(cut)}, split);
        if (bytes != shown)
            QFAIL(qPrintable(QStringLiteral("cut after %1 bytes: %2").arg(cut).arg(QString::fromLatin1(bytes.toHex(' ')))));
        QCOMPARE(split.lineCount(), whole.lineCount());
        QCOMPARE(split.widestColumns(), whole.widestColumns());
        // The expected size is worked out from the expected text, not from the other PaneText, so
        // an error common to both readings would still show.
        QCOMPARE(split.utf16Size(), panetext::textString(shown.constData(), shown.size()).size());
        QCOMPARE(split.text().size(), split.utf16Size());
    }
}

void TestTerminalText::styleRuns_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArrayList>("runs");

    // Sequences that set what already holds start no run, so text that stays plain has an empty
    // table.
    QTest::newRow("plain has none") << QByteArray("abc\x1b[0m\n\x1b[39;49mx") << QByteArrayList{};
    QTest::newRow("red then reset") << QByteArray("\x1b[31mred\x1b[0m plain")
                                    << QByteArrayList{"0:1/-", "3:-/-"};
    // 90 to 97 and 100 to 107 are the bright colours, numbered 8 to 15: 91 gives 9 and 102 gives
    // 10.
    QTest::newRow("bright colours") << QByteArray("\x1b[91;102mX\x1b[39;49mY")
                                    << QByteArrayList{"0:9/10", "1:-/-"};
    QTest::newRow("256 colours with flags") << QByteArray("\x1b[1;4;38;5;208mX")
                                            << QByteArrayList{"0:208/- bold under"};
    QTest::newRow("24-bit fg, 256 bg") << QByteArray("\x1b[38;2;10;20;30;48;5;17mX")
                                       << QByteArrayList{"0:#0a141e/17"};
    // The colon form of a 24-bit colour may have an empty field before red, as in the first
    // sequence, or leave that field out, as in the second.
    QTest::newRow("colon forms") << QByteArray("\x1b[38:2::10:20:30mX\x1b[48:2:1:2:3mY\x1b[38:5:4mZ")
                                 << QByteArrayList{"0:#0a141e/-", "1:#0a141e/#010203", "2:4/#010203"};
    QTest::newRow("flags and their resets") << QByteArray("\x1b[7;2;3;9mX\x1b[27;22;23;29mY")
                                            << QByteArrayList{"0:-/- faint italic inverse strike", "1:-/-"};
    QTest::newRow("underline styles") << QByteArray("\x1b[4:3mX\x1b[4:0mY\x1b[21mZ\x1b[24mW")
                                      << QByteArrayList{"0:-/- under", "1:-/-", "2:-/- under", "3:-/-"};
    QTest::newRow("bold off with 22") << QByteArray("\x1b[1mA\x1b[22mB") << QByteArrayList{"0:-/- bold", "1:-/-"};
    // The colour's own numbers must be skipped together. Read one by one, the 2 and 3 would set
    // faint and italic; only the final 1 counts as a parameter.
    QTest::newRow("underline colour skipped whole") << QByteArray("\x1b[58;2;1;2;3;1mX")
                                                    << QByteArrayList{"0:-/- bold"};
    // Without regard to the ">", this would read as underline and faint.
    QTest::newRow("private SGR changes nothing") << QByteArray("\x1b[>4;2mX") << QByteArrayList{};
    QTest::newRow("overwrite in a colour") << QByteArray("ab\r\x1b[32mX")
                                           << QByteArrayList{"0:2/-", "1:-/-"};
    // A line break takes up an offset like a character: a, LF, b are 0 to 2, so the plain run
    // begins at the final break.
    QTest::newRow("style goes on across lines") << QByteArray("\x1b[34ma\nb\x1b[m\n")
                                                << QByteArrayList{"0:4/-", "3:-/-"};
    QTest::newRow("erase keeps the runs of what stays")
        << QByteArray("\x1b[31mab\x1b[32mcd\b\x1b[K") << QByteArrayList{"0:1/-", "2:2/-"};
    QTest::newRow("LF inside SGR") << QByteArray("\x1b[3\n1mX") << QByteArrayList{"1:1/-"};
    QTest::newRow("CR inside SGR") << QByteArray("ab\x1b[31\rmX") << QByteArrayList{"0:1/-", "1:-/-"};
    // A colour with a part above 255 is dropped whole, so X, Y and Z share the red run that was
    // set before.
    QTest::newRow("256 colours past 255 change nothing")
        << QByteArray("\x1b[31m\x1b[38;5;256mX\x1b[48;5;300mY\x1b[38;2;1;2;300mZ") << QByteArrayList{"0:1/-"};
    QTest::newRow("colon colours past 255 change nothing")
        << QByteArray("\x1b[38:5:999mX\x1b[38:2::1:256:3mY") << QByteArrayList{};
    // With a background set, erased cells stay as blanks in that colour instead of being cut off,
    // so a run begins at column 1.
    QTest::newRow("erase in a background paints")
        << QByteArray("abc\x1b[44m\x1b[2D\x1b[K\x1b[m") << QByteArrayList{"1:-/4"};
    // The painted blanks take the background only; the foreground 33 does not show in the run.
    QTest::newRow("erase line in a background")
        << QByteArray("abc\x1b[41;33m\x1b[2K\x1b[m") << QByteArrayList{"0:-/1"};
    QTest::newRow("conceal") << QByteArray("\x1b[8msecret\x1b[28m!") << QByteArrayList{"0:-/- conceal", "6:-/-"};
    // Red is still set when the blanks are made, but without a background they are plain. Only the
    // d at column 3 keeps its red run.
    QTest::newRow("erase to the cursor blanks plain")
        << QByteArray("\x1b[31mabcd\b\b\x1b[1K") << QByteArrayList{"3:1/-"};
}

void TestTerminalText::styleRuns()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArrayList, runs);

    panetext::PaneText whole;
    // The rows of this test are plain ASCII, so the output goes in without the conversion that
    // shownText makes.
    whole.setUtf8(output);
    QCOMPARE(runsOf(whole), runs);
    for (qsizetype cut = 0; cut <= output.size(); ++cut) {
        panetext::PaneText split;
        shownInPieces({output.first(cut), output.sliced(cut)}, split);
        QCOMPARE(runsOf(split), runs);
    }
}

void TestTerminalText::progressLineRewrittenOftenStaysOneShortLine()
{
    panetext::PaneText text;
    text.append("downloading\n");
    // The numbers never get shorter, so each rewrite covers the one before and no erase is needed.
    // Runs left behind by the 100001 rewrites would show in the count below.
    for (int percent = 0; percent <= 100000; ++percent)
        text.append("\r\x1b[33m" + QByteArray::number(percent) + "\x1b[0m %");
    text.append("\n");
    QCOMPARE(text.bytes(), QByteArray("downloading\n100000 %\n"));
    QCOMPARE(text.lineCount(), 3);
    // The widest line is "downloading" with 11 columns; the progress line ends at 8.
    QCOMPARE(text.widestColumns(), 11);
    // One run is the coloured number and one the plain rest of the line; the plain first line
    // needs none.
    QCOMPARE(text.styleRuns().count(), 2);
}

// Runs past several of the stored marks: each offset finds the run a walk
// over them finds, and erasing the last line drops its runs, also when it
// began a block of records.
void TestTerminalText::manyRunsFoundAndRewritten()
{
    // The three counts lie just below, at and just above 64 lines, with two runs a line.
    for (const int lines : {63, 64, 65}) {
        QByteArray output;
        for (int i = 0; i < lines; ++i)
            output += "\x1b[" + QByteArray::number(31 + i % 3) + "m" + QByteArray(i % 5 + 1, 'x') + "\x1b[0m y\n";
        output += "\x1b[35mlast\x1b[36mline";
        panetext::PaneText text;
        text.append(output);
        const panetext::StyleRuns &runs = text.styleRuns();
        // Each line gives a coloured run and a plain one, and the unfinished last line adds two
        // colours.
        QCOMPARE(runs.count(), lines * 2 + 2);
        // The walk steps to the next run once its start is reached, which gives the plain answer
        // that runAt must match at each offset.
        qsizetype walked = -1;
        for (qsizetype offset = 0; offset < text.size(); ++offset) {
            while (walked + 1 < runs.count() && runs.run(walked + 1).start <= offset)
                ++walked;
            QCOMPARE(runs.runAt(offset), walked);
        }
        const QByteArray rewrite = "\r\x1b[K\x1b[0mplain\n\x1b[31mmore\x1b[0m\n";
        text.append(rewrite);
        // The erase drops the two runs of the last line. "plain" carries on the plain run before
        // it, and "more" and the reset after it add two again, so the count comes out the same.
        QCOMPARE(runs.count(), lines * 2 + 2);
        panetext::PaneText whole;
        whole.setUtf8(output + rewrite);
        QCOMPARE(runsOf(text), runsOf(whole));
        QCOMPARE(text.bytes(), whole.bytes());
    }
}

// The line table, the widest line and the UTF-16 index follow a last line
// that shrinks and grows, whatever was looked up between the pieces.
void TestTerminalText::rewritesKeepTheTablesRight()
{
    // The third piece empties a long line with wide characters, so the width must shrink again.
    // The last one moves to column 7, inside the tab's gap, and the erase there leaves just the x.
    const QByteArrayList pieces{"日本語 ", "long line of text", "\x1b[2K\r", "ab", "\r\n", "x\ty", "\b\b\x1b[K"};
    panetext::PaneText text;
    QByteArray output;
    for (const QByteArray &piece : pieces) {
        text.append(piece);
        output += piece;
        panetext::PaneText whole;
        whole.setUtf8(output);
        QCOMPARE(text.bytes(), whole.bytes());
        QCOMPARE(text.lineCount(), whole.lineCount());
        QCOMPARE(text.widestColumns(), whole.widestColumns());
        QCOMPARE(text.utf16Size(), QString::fromUtf8(whole.bytes()).size());
        const qsizetype last = text.lineCount() - 1;
        // These lookups are made after each piece, so a table still holding the earlier, longer
        // line would give a different column than the freshly read text.
        QCOMPARE(text.columnAt(last, text.lineEnd(last)), whole.columnAt(last, whole.lineEnd(last)));
    }
    QCOMPARE(text.bytes(), QByteArray("ab\r\nx"));
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
