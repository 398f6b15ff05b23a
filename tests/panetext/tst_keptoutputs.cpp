// The outputs of the last commands kept beside the pane: stepping through
// them by swapping whole texts, their count and budget, and what the bar over
// a kept output says of it.
#include "panetext/keptoutputs.h"
#include "panetext/outputrecord.h"

#include <QTest>

namespace {

// Passed to KeptOutputs as the cost of one line, on top of a text's bytes. It is small so that the
// budgets in the rows below can be worked out by hand: a one-line text of 20 bytes costs 20 + 4 =
// 24.
constexpr qsizetype kLineCost = 4;

// "a*20": twenty times the letter a; "ab": itself.
QByteArray textOf(const QString &word)
{
    const qsizetype star = word.indexOf(QLatin1Char('*'));
    // A word without a star stands for its own text. Since the star is the marker, no row can use
    // one as output.
    if (star < 0)
        return word.toUtf8();
    // For "a*20" the star is at 1, so left(1) gives "a" and mid(2) gives "20". A count that is no
    // number reads as 0 and makes the text empty.
    return word.left(star).toUtf8().repeated(word.mid(star + 1).toInt());
}

// A view over the kept outputs that follows the pane's own steps: the shown
// text is swapped in and out of the slots, never copied.
class View
{
public:
    View(qsizetype budget, int capacity) : kept(budget, kLineCost, capacity) {}

    // A command's whole output, or a message, in the live view.
    void replace(const QByteArray &bytes)
    {
        // An older output on show must go back to its own slot before the live view is
        // overwritten. After "run:a run:b old" the view holds a; going home returns a to slot 0
        // and brings b out.
        home();
        // A shown index below the count means the view holds a kept output, whose text must be put
        // back in its slot or setUtf8 below would destroy it. With a message on show the index
        // equals the count, as 2 and 2 in "run:a run:b msg:m", and the message is simply
        // overwritten.
        if (kept.shown() < kept.count())
            text.swapFinished(kept.slot(kept.shown()));
        // This must follow the swap above, which still needs the old shown index to find the slot.
        // Afterwards the live view counts as its own place past the kept outputs, until keepLive
        // makes an output of it.
        kept.liveReplaced();
        text.setUtf8(bytes);
    }
    void run(const QString &word)
    {
        replace(textOf(word));
        // The text stays in the view while its record and cost are handed over. What comes back is
        // the outputs that had to go, and their number is added up for the row's last column.
        dropped += kept.keepLive({word, {}, {}, 0, {}}, kept.costOf(text)).size();
    }
    void grow(const QString &word)
    {
        replace(textOf(word));
        // A running output is not kept yet: room is made for its present cost, but it gets no
        // record, so lines() doesn't list it and the shown index equals the count.
        dropped += kept.makeRoom(kept.costOf(text)).size();
    }
    void step(int index)
    {
        // A negative index means there is no such step, as at the oldest or newest end; view and
        // shown index stay as they are.
        if (index < 0)
            return;
        // The order of the two swaps matters. The first puts the shown text into its own slot, and
        // the second takes the wanted text out of the other slot. Reversed, the shown text would
        // land in the wanted output's slot. The shown index changes last, because the first swap
        // needs the old one.
        text.swapFinished(kept.slot(kept.shown()));
        text.swapFinished(kept.slot(index));
        kept.setShown(index);
    }
    void home() { step(kept.showsNewest() ? -1 : kept.newest()); }

    void apply(const QString &op)
    {
        const QString what = op.section(QLatin1Char(':'), 0, 0);
        // Everything after the first colon is taken, so a word may itself hold colons. It can't
        // hold a space, as steps() splits the operations there, nor a comma, which parts the
        // expected lines.
        const QString word = op.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("run"))
            run(word);
        else if (what == QLatin1String("msg"))
            replace(textOf(word));
        else if (what == QLatin1String("grow"))
            grow(word);
        else if (what == QLatin1String("old"))
            step(kept.older());
        else if (what == QLatin1String("new"))
            step(kept.newer());
        else if (what == QLatin1String("home"))
            home();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + op));
    }

    QString lines() const
    {
        QStringList lines;
        for (int i = 0; i < kept.count(); ++i)
            lines.append(kept.record(i).line);
        return lines.join(QLatin1Char(','));
    }

    panetext::KeptOutputs kept;
    // The text on show. While a kept output shows, its text is here and not in its slot, so the
    // slot of the shown index must not be read as that output.
    panetext::PaneText text;
    qsizetype dropped = 0;
};

} // namespace

class TestKeptOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Steps over outputs and messages: the text in the view, which output it
    // is, what is kept and what it costs.
    void steps_data()
    {
        // Qt Test checks a row's values against the column types, which is why the rows write
        // qsizetype(0) and not a plain 0.
        QTest::addColumn<qsizetype>("budget");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("newest");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<qsizetype>("dropped");

        // A budget of 1048576, far above the cost of these short texts, so that in the rows using
        // it only the count can drop an output.
        const qsizetype big = qsizetype(1) << 20;
        QTest::newRow("nothing kept") << big << 50 << "" << "" << 0 << true << "" << qsizetype(0);
        QTest::newRow("a message alone") << big << 50 << "msg:m" << "m" << 0 << true << "" << qsizetype(0);
        QTest::newRow("no older step from the only output")
            << big << 50 << "run:a old" << "a" << 0 << true << "a" << qsizetype(0);
        QTest::newRow("the newest shows") << big << 50 << "run:a run:b run:c" << "c" << 2 << true << "a,b,c" << qsizetype(0);
        QTest::newRow("one step back") << big << 50 << "run:a run:b run:c old" << "b" << 1 << false << "a,b,c"
                                       << qsizetype(0);
        QTest::newRow("to the oldest and no further")
            << big << 50 << "run:a run:b run:c old old old" << "a" << 0 << false << "a,b,c" << qsizetype(0);
        QTest::newRow("back and forth") << big << 50 << "run:a run:b run:c old old new" << "b" << 1 << false
                                        << "a,b,c" << qsizetype(0);
        QTest::newRow("forward to the newest and no further")
            << big << 50 << "run:a run:b run:c old old new new new" << "c" << 2 << true << "a,b,c" << qsizetype(0);
        QTest::newRow("home") << big << 50 << "run:a run:b run:c old old home" << "c" << 2 << true << "a,b,c"
                              << qsizetype(0);
        QTest::newRow("a new output returns to the newest")
            << big << 50 << "run:a run:b old run:c" << "c" << 2 << true << "a,b,c" << qsizetype(0);
        QTest::newRow("each output keeps its own text after steps")
            << big << 50 << "run:a run:b old run:c old old" << "a" << 0 << false << "a,b,c" << qsizetype(0);
        QTest::newRow("a message is no output") << big << 50 << "run:a run:b msg:m" << "m" << 2 << true << "a,b"
                                                << qsizetype(0);
        QTest::newRow("from a message to the newest output")
            << big << 50 << "run:a run:b msg:m old" << "b" << 1 << false << "a,b" << qsizetype(0);
        QTest::newRow("and back to the message") << big << 50 << "run:a run:b msg:m old old new new" << "m" << 2
                                                 << true << "a,b" << qsizetype(0);
        QTest::newRow("a message from an older output")
            << big << 50 << "run:a run:b old msg:m old" << "b" << 1 << false << "a,b" << qsizetype(0);
        // Five runs with room for three drop a and b; the indexes move down with them, so e shows
        // at 2.
        QTest::newRow("the count: the oldest go first")
            << big << 3 << "run:a run:b run:c run:d run:e" << "e" << 2 << true << "c,d,e" << qsizetype(2);
        QTest::newRow("the count, stepped to the oldest")
            << big << 3 << "run:a run:b run:c run:d old old old" << "b" << 0 << false << "b,c,d" << qsizetype(1);
        // Each "x*20" costs 20 bytes and 4 for its line: 24; four line breaks
        // cost 4 bytes and five lines: 24.
        QTest::newRow("within the budget") << qsizetype(72) << 50 << "run:a*20 run:b*20 run:c*20" << QString::fromUtf8(textOf(QStringLiteral("c*20")))
                                           << 2 << true << "a*20,b*20,c*20" << qsizetype(0);
        // Three outputs cost 3 * 24 = 72, one more than the budget. Dropping a leaves 48, and c
        // moves from index 2 to 1.
        QTest::newRow("past the budget, the oldest go first")
            << qsizetype(71) << 50 << "run:a*20 run:b*20 run:c*20" << QString::fromUtf8(textOf(QStringLiteral("c*20"))) << 1 << true << "b*20,c*20"
            << qsizetype(1);
        // d costs 70 + 4 = 74, and with the three before it 146. Without a it is still 122,
        // without b 98, which fits in 100.
        QTest::newRow("a large output drops several")
            << qsizetype(100) << 50 << "run:a*20 run:b*20 run:c*20 run:d*70" << QString::fromUtf8(textOf(QStringLiteral("d*70"))) << 1 << true
            << "c*20,d*70" << qsizetype(2);
        // b costs 204 against a budget of 50. Dropping a can't make it fit, yet the output just
        // run stays.
        QTest::newRow("the newest is kept however large")
            << qsizetype(50) << 50 << "run:a*20 run:b*200" << QString::fromUtf8(textOf(QStringLiteral("b*200"))) << 0 << true << "b*200" << qsizetype(1);
        QTest::newRow("lines count too") << qsizetype(48) << 50 << "run:a*20 run:\n*4" << QString::fromUtf8(textOf(QStringLiteral("\n*4"))) << 1 << true
                                         << "a*20,\n*4" << qsizetype(0);
        QTest::newRow("lines count too, past the budget")
            << qsizetype(47) << 50 << "run:a*20 run:\n*4" << QString::fromUtf8(textOf(QStringLiteral("\n*4"))) << 0 << true << "\n*4" << qsizetype(1);
        // g costs 34, and with the 48 already kept makes 82. Dropping a brings it to 58, within
        // 72.
        QTest::newRow("a running output makes room as it grows")
            << qsizetype(72) << 50 << "run:a*20 run:b*20 grow:g*30" << QString::fromUtf8(textOf(QStringLiteral("g*30"))) << 1 << true << "b*20"
            << qsizetype(1);
        // g costs 68 + 4 = 72, the whole budget, so neither kept output can stay beside it.
        QTest::newRow("a running output that fills the budget")
            << qsizetype(72) << 50 << "run:a*20 run:b*20 grow:g*68" << QString::fromUtf8(textOf(QStringLiteral("g*68"))) << 0 << true << ""
            << qsizetype(2);
    }
    void steps()
    {
        QFETCH(qsizetype, budget);
        QFETCH(int, capacity);
        QFETCH(QString, ops);
        QFETCH(QString, shownText);
        QFETCH(int, shown);
        QFETCH(bool, newest);
        QFETCH(QString, lines);
        QFETCH(qsizetype, dropped);
        View view(budget, capacity);
        for (const QString &op : ops.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            view.apply(op);
        QCOMPARE(view.text.bytes(), shownText.toUtf8());
        QCOMPARE(view.kept.shown(), shown);
        QCOMPARE(view.kept.showsNewest(), newest);
        QCOMPARE(view.lines(), lines);
        QCOMPARE(view.dropped, dropped);
        qsizetype cost = 0;
        // The expected lines serve twice: as the command lines kept and as the words their texts
        // were made from, so the total cost can be worked out again from them. A running output
        // isn't among them, so cost() must leave it out.
        for (const QString &line : lines.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            panetext::PaneText text;
            text.setUtf8(textOf(line));
            cost += view.kept.costOf(text);
        }
        QCOMPARE(view.kept.cost(), cost);
        QVERIFY(view.kept.count() <= capacity);
    }

    // Two finished texts swapped are each as if set whole: bytes, styles,
    // lines, columns and UTF-16 offsets, and output appended goes on from there.
    void swappedTexts_data()
    {
        // The pairs differ in kind, such as a last line with and without its break, or a long text
        // against an empty one, so that anything left behind by the swap shows up.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("plain") << QByteArray("one\ntwo\n") << QByteArray("three");
        QTest::newRow("styles and wide text") << QByteArray("\x1b[31mred\x1b[0m\n日本語\tx")
                                              << QByteArray("\x1b[1;4mbold\x1b[0m\r\nplain");
        QTest::newRow("a progress line") << QByteArray("10%\r50%\r100%\n") << QByteArray();
        QTest::newRow("long lines") << QByteArray(20000, 'a') + "\n" + QByteArray(9000, 'b')
                                    << QByteArray("é").repeated(7000);
    }
    void swappedTexts()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        panetext::PaneText a, b, expectA, expectB;
        a.setUtf8(first);
        b.setUtf8(second);
        // The expected texts are set crosswise: after the swap a must equal a fresh text made from
        // second, and b one made from first.
        expectA.setUtf8(second);
        expectB.setUtf8(first);
        // Columns measured before the swap must not carry over.
        a.columnAt(a.lineCount() - 1, a.lineEnd(a.lineCount() - 1));
        a.swapFinished(b);
        for (const auto &[got, expected] : {std::pair<panetext::PaneText *, panetext::PaneText *>{&a, &expectA},
                                           {&b, &expectB}}) {
            QCOMPARE(got->bytes(), expected->bytes());
            QCOMPARE(got->lineCount(), expected->lineCount());
            QCOMPARE(got->widestColumns(), expected->widestColumns());
            QCOMPARE(got->utf16Size(), expected->utf16Size());
            // The counts are compared before the loops that index by them. A failed QCOMPARE
            // leaves the test, so the loops don't reach past the end of the shorter list.
            QCOMPARE(got->styleRuns().count(), expected->styleRuns().count());
            for (qsizetype i = 0; i < got->styleRuns().count(); ++i) {
                QCOMPARE(got->styleRuns().run(i).start, expected->styleRuns().run(i).start);
                // Each style number is looked up in its own text, so it is the styles that must
                // agree and not their numbering.
                QCOMPARE(got->style(got->styleRuns().run(i).style), expected->style(expected->styleRuns().run(i).style));
            }
            for (qsizetype line = 0; line < got->lineCount(); ++line) {
                QCOMPARE(got->lineStart(line), expected->lineStart(line));
                QCOMPARE(got->columnAt(line, got->lineEnd(line)), expected->columnAt(line, expected->lineEnd(line)));
            }
            QCOMPARE(got->utf16At(got->size()), expected->utf16At(expected->size()));
            // The added output brings a style change, a reset, a carriage return and a line break,
            // so going on after the swap is tried for all of these, also in the middle of a line
            // as after "three".
            const QByteArray more("\x1b[32mmore\x1b[0m\rover\n");
            got->append(more);
            expected->append(more);
            QCOMPARE(got->bytes(), expected->bytes());
            QCOMPARE(got->lineCount(), expected->lineCount());
            QCOMPARE(got->styleRuns().count(), expected->styleRuns().count());
        }
    }

    void positionText_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The index counts from 0 and the text from 1, so index 2 of 12 reads "3/12".
        QTest::newRow("third of twelve") << 2 << 12 << "3/12";
        QTest::newRow("the oldest") << 0 << 50 << "1/50";
    }
    void positionText()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(panetext::PositionText(index, count), text);
    }

    void directoryText_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("text");
        QTest::newRow("under the home folder") << "/home/u/src/quorvel" << "/home/u" << "~/src/quorvel";
        QTest::newRow("the home folder") << "/home/u" << "/home/u" << "~";
        QTest::newRow("a home given with a slash") << "/home/u/src" << "/home/u/" << "~/src";
        // "/home/user2" begins with the letters of "/home/u" but isn't inside it. The home folder
        // must match up to a slash or the end of the path before "~" may stand for it.
        QTest::newRow("a name that only begins alike") << "/home/user2" << "/home/u" << "/home/user2";
        QTest::newRow("elsewhere") << "/tmp" << "/home/u" << "/tmp";
        // Every absolute path lies under "/", so a home of "/" shortens nothing.
        QTest::newRow("the root as home") << "/tmp" << "/" << "/tmp";
        QTest::newRow("no folder known") << "" << "/home/u" << "";
    }
    void directoryText()
    {
        QFETCH(QString, directory);
        QFETCH(QString, home);
        QFETCH(QString, text);
        QCOMPARE(panetext::DirectoryText(directory, home), text);
    }

    void startText_data()
    {
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        // The present time is handed in rather than read from the clock, so the rows give the same
        // result on any day.
        const QDateTime now(QDate(2027, 1, 3), QTime(15, 0));
        QTest::newRow("today") << QDateTime(QDate(2027, 1, 3), QTime(14, 2, 30)) << now << "14:02";
        QTest::newRow("just after midnight") << QDateTime(QDate(2027, 1, 3), QTime(0, 5)) << now << "00:05";
        // The calendar day decides, not the hours gone by: this start is 15 hours and 1 minute
        // back and gets a date, month first, while the one at 00:05, 14 hours and 55 minutes back,
        // gets none.
        QTest::newRow("yesterday") << QDateTime(QDate(2027, 1, 2), QTime(23, 59)) << now << "1/2 23:59";
    }
    void startText()
    {
        QFETCH(QDateTime, started);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(panetext::StartText(started, now), text);
    }
};

// Runs the tests under a QCoreApplication, without a display, so nothing tested here may need
// fonts or widgets.
QTEST_GUILESS_MAIN(TestKeptOutputs)
#include "tst_keptoutputs.moc"
