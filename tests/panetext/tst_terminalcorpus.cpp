// Captures of real programs' output and of the edge cases of the DEC model
// (made by corpus/capture.sh), each read by the pane's text model whole and
// cut in two anywhere: the text must be what a terminal of 50 rows and
// unlimited columns finally shows. The expected texts were printed once by
// xterm, 400 columns by 50 rows, under Xvfb (corpus/derive.sh: the
// terminal's own print of its screen, trailing blanks dropped), and are
// written out here, so the tests need no terminal. One differs on purpose:
// xterm does not end an OSC or DCS string at a C1 string terminator written
// as UTF-8 (U+009C), and swallows the rest; the pane ends it there, as the
// terminals that take C1 controls in UTF-8 do, so edge_c1_st expects the
// text after each string.
#include "panetext/columns.h"
#include "panetext/panetext.h"
#include "codec/codepage.h"
#include "codec/utf8.h"

#include <QFile>
#include <QTest>

namespace {

constexpr qsizetype kScreenRows = 50;

// What a terminal's screen shows of the text: its last 50 lines, tabs as
// the blanks they leave, with no blanks at a line's end and no empty lines
// after the last that shows something; each line ends in a line break.
QString screenOf(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() > kScreenRows)
        lines = lines.mid(lines.size() - kScreenRows);
    QStringList shown;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        QByteArray expanded;
        qsizetype column = 0;
        for (qsizetype at = 0; at < line.size();) {
            char32_t c;
            const int length = codec::utf8::decode(line.constData() + at, line.constData() + line.size(), &c);
            if (c == '\t') {
                const qsizetype stop = (column / panetext::columns::kTabWidth + 1) * panetext::columns::kTabWidth;
                expanded.append(stop - column, ' ');
                column = stop;
            } else {
                expanded.append(line.constData() + at, length);
                column += panetext::columns::widthOf(c);
            }
            at += length;
        }
        while (expanded.endsWith(' '))
            expanded.chop(1);
        shown << QString::fromUtf8(expanded);
    }
    while (!shown.isEmpty() && shown.last().isEmpty())
        shown.removeLast();
    QString screen;
    for (const QString &line : shown)
        screen += line + u'\n';
    return screen;
}

QByteArray capture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEL_CORPUS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace

class TestTerminalCorpus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsWhatATerminalShows_data();
    void showsWhatATerminalShows();
};

void TestTerminalCorpus::showsWhatATerminalShows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("screen");

    QTest::newRow("dpkg") << QStringLiteral("dpkg.bin") << QStringLiteral(R"(Desired=Unknown/Install/Remove/Purge/Hold
| Status=Not/Inst/Conf-files/Unpacked/halF-conf/Half-inst/trig-aWait/Trig-pend
|/ Err?=(none)/Reinst-required (Status,Err: uppercase=bad)
||/ Name           Version         Architecture Description
+++-==============-===============-============-=================================
ii  dpkg           1.21.22         amd64        Debian package management system
ii  libc6:amd64    2.36-9+deb12u14 amd64        GNU C Library: Shared libraries
)");
    QTest::newRow("edge_c0_in_sgr") << QStringLiteral("edge_c0_in_sgr.bin") << QStringLiteral(R"(
X
)");
    QTest::newRow("edge_c1_st") << QStringLiteral("edge_c1_st.bin") << QStringLiteral(R"(text more
)");
    QTest::newRow("edge_can_sub") << QStringLiteral("edge_can_sub.bin") << QStringLiteral(R"(abc
)");
    QTest::newRow("edge_cha_erase") << QStringLiteral("edge_cha_erase.bin") << QStringLiteral(R"(20%
)");
    QTest::newRow("edge_colour_over_255") << QStringLiteral("edge_colour_over_255.bin") << QStringLiteral(R"(XYZ
)");
    QTest::newRow("edge_columns") << QStringLiteral("edge_columns.bin") << QStringLiteral(R"(status: 完了中
日 X
ab     Zc
)");
    QTest::newRow("edge_cr_in_sgr") << QStringLiteral("edge_cr_in_sgr.bin") << QStringLiteral(R"(Xb
)");
    QTest::newRow("edge_erase_display") << QStringLiteral("edge_erase_display.bin") << QStringLiteral(R"(

x
y
)");
    QTest::newRow("edge_layers") << QStringLiteral("edge_layers.bin") << QStringLiteral(R"(layer1 done
layer2 done
)");
    QTest::newRow("edge_moves_in_line") << QStringLiteral("edge_moves_in_line.bin") << QStringLiteral(R"(abXdYf
abcdZf  !
ab  ef
abef
ab  cdef
)");
    QTest::newRow("edge_screen_moves") << QStringLiteral("edge_screen_moves.bin") << QStringLiteral(R"(   Q
WV!
Y
cZ
)");
    QTest::newRow("edge_sixty_lines") << QStringLiteral("edge_sixty_lines.bin") << QStringLiteral(R"(X1 lYne
12 line
13 line
14 line
15 line
16 line
17 line
18 line
19 line
20 line
21 line
22 line
23 line
24 line
25 line
26 line
27 line
28 line
29 line
30 line
31 line
32 line
33 line
34 line
35 line
36 line
37 line
38 line
39 line
40 line
41 line
42 line
43 line
44 line
45 line
46 line
47 line
48 line
49 line
50 line
51 line
52 line
53 line
54 line
55 line
56 line
57 line
58 line
59 line
Z
)");
    QTest::newRow("edge_spinner") << QStringLiteral("edge_spinner.bin") << QStringLiteral(R"()");
    QTest::newRow("gcc") << QStringLiteral("gcc.bin") << QStringLiteral(R"(bad.c: In function ‘main’:
bad.c:3:13: warning: initialization of ‘int’ from ‘char *’ makes integer from pointer without a cast [-Wint-conversion]
    3 |     int x = "text";
      |             ^~~~~~
bad.c:4:12: error: ‘y’ undeclared (first use in this function)
    4 |     return y;
      |            ^
bad.c:4:12: note: each undeclared identifier is reported only once for each function it appears in
bad.c:3:9: warning: unused variable ‘x’ [-Wunused-variable]
    3 |     int x = "text";
      |         ^
)");
    QTest::newRow("gitclone") << QStringLiteral("gitclone.bin") << QStringLiteral(R"(remote: Enumerating objects: 11, done.
remote: Counting objects: 100% (11/11), done.
remote: Compressing objects: 100% (6/6), done.
remote: Total 11 (delta 1), reused 0 (delta 0), pack-reused 0
)");
    QTest::newRow("gitdiff") << QStringLiteral("gitdiff.bin") << QStringLiteral(R"(diff --git a/file.txt b/file.txt
index f384549..01a0bd3 100644
--- a/file.txt
+++ b/file.txt
@@ -1,4 +1,5 @@
 one
-two
+2
 three
 four
+five
)");
    QTest::newRow("gitlog") << QStringLiteral("gitlog.bin") << QStringLiteral(R"(*   ea9c88b (HEAD -> main) Merge branch 'side'
|\
| * 79e172e (side) Side work
* | 3517c51 Main work
|/
* 40b3f1c First
)");
    QTest::newRow("grep") << QStringLiteral("grep.bin") << QStringLiteral(R"(2:int unused = 2;
3:static int unused_too;
)");
    QTest::newRow("ls") << QStringLiteral("ls.bin") << QStringLiteral(R"(docs  link  notes.txt  readme.md  run.sh  with blank  日本語.txt
)");
    QTest::newRow("ninja") << QStringLiteral("ninja.bin") << QStringLiteral(R"([3/3] Making c.out
)");
}

void TestTerminalCorpus::showsWhatATerminalShows()
{
    QFETCH(QString, file);
    QFETCH(QString, screen);
    const QByteArray output = capture(file);
    const QByteArray valid = codec::toValidUtf8(output);
    panetext::PaneText whole;
    whole.setUtf8(valid);
    QCOMPARE(screenOf(whole.bytes()), screen);
    // Cut in two at every character boundary, as pieces come.
    for (qsizetype cut = 0; cut <= valid.size(); cut = codec::utf8::nextCharacter(valid.constData(), valid.size(), cut)) {
        panetext::PaneText split;
        split.append(QByteArrayView(valid).first(cut));
        split.append(QByteArrayView(valid).sliced(cut));
        if (split.bytes() != whole.bytes())
            QFAIL(qPrintable(QStringLiteral("cut after %1 bytes").arg(cut)));
        QCOMPARE(split.lineCount(), whole.lineCount());
        QCOMPARE(split.widestColumns(), whole.widestColumns());
        if (cut == valid.size())
            break;
    }
}

QTEST_GUILESS_MAIN(TestTerminalCorpus)
#include "tst_terminalcorpus.moc"
