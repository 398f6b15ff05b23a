/*
 * Checks the UTF-8 decoding in three ways: whole inputs against fixed answers and Qt's own
 * decoder, a stream fed in pieces against the whole-input call, and the stream's mapping from
 * output sizes back to input bytes. The random rounds use fixed seeds, so a failing round comes
 * back on the next run. The piecewise checks take the whole-input result as their reference, so
 * when both fail, the whole-input cases are the place to start.
 */
#include "codec/codepage.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Random bytes, most of them pieces of UTF-8, some of them not.
QByteArray randomBytes(QRandomGenerator &random, int length)
{
    // Neighbouring pieces can join: "\xE6\x97" followed by "\x80" makes one complete three-byte
    // character, so broken pieces do not always stay broken.
    static const QList<QByteArray> pieces{"a", "\n", "\r\n", "日", "é", "😀", "\xEF\xBB\xBF", "\xE6\x97",
                                          "\x80", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90", "\xF0\x9F\x98"};
    QByteArray bytes;
    // Whole pieces are added, so the result may pass length by up to three bytes: at length - 1, a
    // four-byte emoji still goes in. A length of 0 gives an empty array.
    while (bytes.size() < length)
        bytes += pieces.at(random.bounded(int(pieces.size())));
    return bytes;
}

// Cuts are offsets from the start of bytes, in rising order and within its size; equal neighbours
// give an empty piece. For six bytes, the cuts {2, 4} feed the ranges 0-2, 2-4 and 4-6 to a single
// stream.
QByteArray decodeInPieces(const QByteArray &bytes, const QList<qsizetype> &cuts)
{
    codec::Utf8Stream stream;
    QByteArray out;
    qsizetype at = 0;
    for (const qsizetype cut : cuts) {
        stream.decode(QByteArrayView(bytes).sliced(at, cut - at), out);
        at = cut;
    }
    stream.decode(QByteArrayView(bytes).sliced(at), out);
    // Without this call, a character still incomplete after the last piece would leave no trace in
    // out.
    stream.finish(out);
    return out;
}

} // namespace

class TestCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validUtf8_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        const QByteArray fffd("\xEF\xBF\xBD");
        QTest::newRow("ascii") << QByteArray("hello\n") << QByteArray("hello\n");
        QTest::newRow("japanese") << QByteArray("日本語") << QByteArray("日本語");
        // The length is given because the constructor would otherwise stop at the NUL.
        QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
        QTest::newRow("bom skipped") << QByteArray("\xEF\xBB\xBFx") << QByteArray("x");
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << QByteArray("a" + fffd + "z");
        QTest::newRow("latin-1 byte") << QByteArray("caf\xE9!") << QByteArray("caf" + fffd + "!");
        // In the rows with broken input, each rejected byte gets its own replacement character:
        // two here, three for the surrogate, and two for the start cut off at the end.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << fffd + fffd;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << fffd + fffd + fffd;
        QTest::newRow("truncated at end") << QByteArray("ab\xE6\x97") << QByteArray("ab" + fffd + fffd);
        // The bad byte sits at offset 40, so code that passes over plain text in blocks must still
        // stop for it.
        QTest::newRow("long ascii then bad") << QByteArray(40, 'x') + "\xFF" << QByteArray(40, 'x') + fffd;
    }
    void validUtf8()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        const QByteArray result = codec::toValidUtf8(input);
        QCOMPARE(result, output);
        // The output must itself pass the validity check, replacements included.
        QVERIFY(codec::isValidUtf8(result.constData(), result.size()));
    }

    void validUtf8AgreesWithQt()
    {
        // Without a byte-order mark, what Qt's own decoder gives.
        QRandomGenerator random(11);
        for (int round = 0; round < 500; ++round) {
            QByteArray bytes = randomBytes(random, random.bounded(1, 60));
            // A leading mark is dropped by toValidUtf8; putting x before it makes it ordinary
            // text.
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.prepend('x');
            QCOMPARE(codec::toValidUtf8(bytes), QString::fromUtf8(bytes).toUtf8());
        }
    }

    void streamInPiecesEqualsTheWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qsizetype>>("cuts");
        QTest::newRow("japanese cut after one byte") << QByteArray("日本") << QList<qsizetype>{1};
        // Each character has three bytes, so the cuts fall after two bytes of the first and one
        // byte of the second.
        QTest::newRow("japanese cut after two bytes") << QByteArray("日本") << QList<qsizetype>{2, 4};
        QTest::newRow("emoji in four pieces") << QByteArray("😀") << QList<qsizetype>{1, 2, 3};
        // The mark can be recognised only at its third byte, so the first two must be held, not
        // written out.
        QTest::newRow("mark cut at the start") << QByteArray("\xEF\xBB\xBFx") << QList<qsizetype>{1, 2};
        // The mark follows a letter here, so it is text and must survive the cut through its
        // middle.
        QTest::newRow("mark after a cut") << QByteArray("a\xEF\xBB\xBF") << QList<qsizetype>{2};
        // The first two bytes look like the start of a character until x shows that they are not.
        QTest::newRow("cut start then invalid") << QByteArray("\xE6\x97x") << QList<qsizetype>{2};
        QTest::newRow("cut start left at the end") << QByteArray("ab\xF0\x9F\x98") << QList<qsizetype>{3};
        // The pieces have lengths 0, 0, 1, 0, 2 and 0, so an empty piece arrives both before the
        // character and in its middle.
        QTest::newRow("empty pieces") << QByteArray("日") << QList<qsizetype>{0, 0, 1, 1, 3};
        QTest::newRow("CR LF cut") << QByteArray("a\r\nb") << QList<qsizetype>{2};
    }
    void streamInPiecesEqualsTheWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qsizetype>, cuts);
        QCOMPARE(decodeInPieces(bytes, cuts), codec::toValidUtf8(bytes));
    }

    void streamOverRandomCutsEqualsTheWhole()
    {
        QRandomGenerator random(2024);
        for (int round = 0; round < 2000; ++round) {
            const QByteArray bytes = randomBytes(random, random.bounded(0, 40));
            QList<qsizetype> cuts;
            for (qsizetype at = 0; at < bytes.size();) {
                // Steps run from 0 to 4, and a step of 0 yields an empty piece. The minimum keeps
                // the last cut at the end: from 8 of 10 bytes, a step of 4 gives 10.
                at = std::min<qsizetype>(bytes.size(), at + random.bounded(0, 5));
                cuts << at;
            }
            const QByteArray whole = codec::toValidUtf8(bytes);
            QStringList at;
            for (const qsizetype cut : cuts)
                at << QString::number(cut);
            // The bytes are shown in hex, since many of them are not readable text.
            QVERIFY2(decodeInPieces(bytes, cuts) == whole,
                     qPrintable(QString::fromLatin1(bytes.toHex(' ')) + QStringLiteral(" cut at ") + at.join(u' ')));
            QVERIFY(codec::isValidUtf8(whole.constData(), whole.size()));
        }
    }

    void inputForCountsTheBytesBehindTheOutput()
    {
        // The bytes that inputFor names, decoded to their end, give exactly
        // the first outputSize bytes of the output, at every character boundary.
        QRandomGenerator random(5);
        for (int round = 0; round < 300; ++round) {
            const QByteArray head = randomBytes(random, random.bounded(0, 6));
            const QByteArray bytes = randomBytes(random, random.bounded(1, 30));
            codec::Utf8Stream stream;
            QByteArray ignored;
            // Leaves the stream as it is in mid-use, possibly holding an unfinished character from
            // head. What head already produced goes to ignored and is put back in the comparison
            // below.
            stream.decode(head, ignored);
            QByteArray output;
            // Decoding runs on a copy because inputFor must be asked of the stream as it stood
            // before bytes.
            codec::Utf8Stream whole = stream;
            whole.decode(bytes, output);
            for (qsizetype size = 0; size <= output.size(); ++size) {
                // Skips sizes that end inside a character: é is C3 A9, so size 1 is passed over
                // because A9 is a continuation byte. The full size is tested first, as no byte
                // lies there to look at.
                if (size < output.size() && (uchar(output.at(size)) & 0xC0) == 0x80)
                    continue;
                // Negative when the output covers only some of the bytes held from head.
                const qsizetype input = stream.inputFor(bytes, size);
                // With head E6 97 and bytes "a", the output is two replacements and the letter.
                // Size 0 then gives -2, and size 3, the first replacement alone, gives -1. Going
                // below the held count would reach bytes whose text was already written.
                QVERIFY(input >= -stream.heldBack());
                codec::Utf8Stream replay;
                QByteArray part;
                replay.decode((head + bytes).first(head.size() + input), part);
                // The prefix may end in an unfinished character whose replacements belong to the
                // expected output.
                replay.finish(part);
                QCOMPARE(part, ignored + output.first(size));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
