// The find field of the output pane on a real pane: its keys, the selection
// of the match, the highlight on screen, the slices of a long search.
#include "testfiles.h"

#include "pane/outputpane.h"
#include "pane/panefindfield.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A pane in a window with a button beside it, so the focus has somewhere
// else to be.
struct PaneWindow
{
    // Declared before the two pointers because members are initialised in order and both widgets
    // take this one as their parent. It also owns them: its destructor deletes the button and the
    // pane, so the raw pointers must not be deleted by hand.
    QWidget window;
    QPushButton *other = new QPushButton(QStringLiteral("other"), &window);
    pane::OutputPane *pane = new pane::OutputPane(&window);

    // The text is set before the window is shown, and the window is made active because a widget
    // only gets keyboard focus inside the active window. Tests still wait for exposure before
    // sending keys, since showing is asynchronous.
    explicit PaneWindow(const QByteArray &bytes)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(pane);
        window.resize(337, 249);
        pane->setOutput(bytes, {});
        window.show();
        QApplication::setActiveWindow(&window);
        pane->setFocus();
    }

    // Null until the field is opened for the first time. After Esc the object remains and is only
    // hidden.
    pane::PaneFindField *field() const { return pane->findField(); }
    // Looks the line edit up by object name among all descendants of the pane, so renaming that
    // object breaks nearly every test here. Call it only once the field has been opened.
    QLineEdit *edit() const { return pane->findChild<QLineEdit *>(QStringLiteral("findField")); }
    QString selected() const { return pane->selectedText(); }
    // Start and end offsets with the end exclusive: "beta" in "alpha beta" is 6 to 10. They count
    // the shown text, so escape sequences take no room.
    std::pair<qsizetype, qsizetype> selection() const { return {pane->selectionStart(), pane->selectionEnd()}; }
};

using Selection = std::pair<qsizetype, qsizetype>;

} // namespace

// QTest runs each private slot as a test and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. Each test builds its own PaneWindow, so no pane, selection or
// search carries over from one to the next.
class TestPaneFindField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ctrlFOpensTheFieldOverTheTopRightCorner()
    {
        PaneWindow w("alpha beta\ngamma\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The field is created on demand, so a fresh pane has none.
        QVERIFY(!w.field());
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w.field() && w.field()->isVisible());
        QVERIFY(w.edit()->hasFocus());
        QCOMPARE(w.edit()->placeholderText(), QStringLiteral("検索"));
        QVERIFY(w.pane->findChild<QToolButton *>(QStringLiteral("findCaseSensitive")));
        // Taken as geometry() rather than rect(), because the field's geometry is in the pane's
        // coordinates too. Equal right and top edges then mean that it sits flush in the corner,
        // inside the scroll bars.
        const QRect viewport = w.pane->viewport()->geometry();
        QVERIFY(viewport.contains(w.field()->geometry()));
        QCOMPARE(w.field()->geometry().right(), viewport.right());
        QCOMPARE(w.field()->geometry().top(), viewport.top());
    }

    // Typing searches from the caret; Enter and F3 go on, Shift goes back,
    // both wrapping at the ends.
    void keysStepThroughMatches_data()
    {
        QTest::addColumn<QString>("keys"); // n: Enter, N: Shift+Enter, f: F3, F: Shift+F3
        // The alias matters for the macros as well: the comma in a spelled-out std::pair would
        // split the argument of QFETCH.
        QTest::addColumn<Selection>("expected");
        // "ab" stands at 0, 5 and 10 of "ab x ab y ab\n".
        QTest::newRow("typed") << QString() << Selection{0, 2};
        QTest::newRow("enter") << QStringLiteral("n") << Selection{5, 7};
        QTest::newRow("f3 twice") << QStringLiteral("ff") << Selection{10, 12};
        QTest::newRow("wraps forward") << QStringLiteral("nnn") << Selection{0, 2};
        // Typing has already selected 0 to 2, so one step back has nothing before it and wraps to
        // the last match at 10.
        QTest::newRow("shift+enter wraps back") << QStringLiteral("N") << Selection{10, 12};
        // Typed at 0, then 5, then 10, and one step back to 5.
        QTest::newRow("shift+f3 after two") << QStringLiteral("nnF") << Selection{5, 7};
    }
    void keysStepThroughMatches()
    {
        QFETCH(QString, keys);
        QFETCH(Selection, expected);
        PaneWindow w("ab x ab y ab\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        // Upper case on purpose: the text holds only lower case, so this passes only while the
        // search ignores case by default.
        QTest::keyClicks(w.edit(), QStringLiteral("AB"));
        for (QChar key : keys) {
            // The letter chooses the key and its case chooses Shift, so "nnF" is Enter, Enter,
            // Shift+F3.
            const bool shift = key.isUpper();
            const Qt::Key code = key.toLower() == QLatin1Char('n') ? Qt::Key_Return : Qt::Key_F3;
            QTest::keyClick(w.edit(), code, shift ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QCOMPARE(w.selection(), expected);
    }

    void typingSearchesFromTheCaret()
    {
        PaneWindow w("ab\nab\nab\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Puts the caret between the "a" and "b" of the second line. The match at 3 starts before
        // it, so the first hit has to be the "a" at 6.
        w.pane->setSelection(4, 4);
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("a"));
        QCOMPARE(w.selection(), Selection(6, 7));
        QTest::keyClicks(w.edit(), QStringLiteral("b"));
        // The longer text is matched at the same place again. Had the search gone on from the end
        // of the last match, at 7, it would have wrapped to 0.
        QCOMPARE(w.selection(), Selection(6, 8));
    }

    void fieldStartsWithAOneLineSelection_data()
    {
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("to");
        QTest::addColumn<QString>("expected");
        // The casts are needed because the type of the data must be exactly that of the column; a
        // plain int would fail at run time.
        QTest::newRow("one line") << qsizetype(6) << qsizetype(10) << QStringLiteral("beta");
        // Offsets 6 to 14 cover "beta", the line break and "gam", so the field must stay empty
        // rather than take a text with a break in it.
        QTest::newRow("two lines") << qsizetype(6) << qsizetype(14) << QString();
        QTest::newRow("no selection") << qsizetype(3) << qsizetype(3) << QString();
    }
    void fieldStartsWithAOneLineSelection()
    {
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, to);
        QFETCH(QString, expected);
        PaneWindow w("alpha beta\ngamma\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.pane->setSelection(from, to);
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.edit()->text(), expected);
    }

    void noMatchTintsTheFieldAndKeepsTheSelection()
    {
        PaneWindow w("alpha beta\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("beta"));
        QCOMPARE(w.selected(), QStringLiteral("beta"));
        // Sampled while "beta" is found, so it is the colour the field must return to once the
        // text matches again.
        const QColor plain = w.edit()->palette().color(QPalette::Base);
        // "betax" occurs nowhere. The selection must stay on the last good match instead of being
        // cleared.
        QTest::keyClicks(w.edit(), QStringLiteral("x"));
        QVERIFY(w.field()->foundNothing());
        QVERIFY(w.edit()->palette().color(QPalette::Base) != plain);
        QCOMPARE(w.selected(), QStringLiteral("beta"));
        QTest::keyClick(w.edit(), Qt::Key_Backspace);
        QVERIFY(!w.field()->foundNothing());
        QCOMPARE(w.edit()->palette().color(QPalette::Base), plain);
    }

    void caseToggleMakesTheSearchExact()
    {
        PaneWindow w("Word word\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("word"));
        QCOMPARE(w.selection(), Selection(0, 4));
        // The click alone must search again, with no further key. "Word" at 0 no longer fits, so
        // the selection moves to "word" at 5.
        w.pane->findChild<QToolButton *>(QStringLiteral("findCaseSensitive"))->click();
        QCOMPARE(w.selection(), Selection(5, 9));
    }

    void escClosesAndGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("fromPane");
        QTest::newRow("pane") << true;
        QTest::newRow("other widget") << false;
    }
    void escClosesAndGivesTheFocusBack()
    {
        QFETCH(bool, fromPane);
        PaneWindow w("text\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The cast gives both branches a common type, as the pane and the button are unrelated
        // pointer types.
        QWidget *start = fromPane ? static_cast<QWidget *>(w.pane) : w.other;
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        // Opened by a call and not by Ctrl+F, because sending the key to the pane would not stand
        // for a start from the other widget. The field has to remember who had the focus before
        // it.
        w.pane->openFind();
        QTRY_VERIFY(w.edit()->hasFocus());
        QTest::keyClick(w.edit(), Qt::Key_Escape);
        QVERIFY(!w.field()->isVisible());
        QTRY_VERIFY(start->hasFocus());
    }

    void ctrlCCopiesTheMatch()
    {
        PaneWindow w("one two three\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("TWO"));
        // The key goes to the line edit, which holds "TWO" with nothing selected in it. Getting
        // "two" proves that the copy comes from the pane's selection and not from the typed text.
        QTest::keyClick(w.edit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    }

    // The shown text is searched: a match runs across a change of colour,
    // and an escape sequence is nothing to find.
    void findsTheShownTextAcrossColours()
    {
        // The colour ends right after "green", so the match of nine characters spans a reset
        // sequence. Its range of 0 to 9 shows that the sequences are not counted.
        PaneWindow w("\x1b[32mgreen\x1b[0m and \x1b[1mbold\x1b[0m\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("green and"));
        QCOMPARE(w.selection(), Selection(0, 9));
        QCOMPARE(w.selected(), QStringLiteral("green and"));
        w.edit()->clear();
        QTest::keyClicks(w.edit(), QStringLiteral("[0m"));
        // Applies the field's own search to the whole shown text. If the sequences were still in
        // it, "[0m" would be found twice.
        QVERIFY(w.field()->highlighted().matchesIn(w.pane->utf8(), 0, w.pane->utf8().size()).isEmpty());
    }

    // Every match on the lines shown is drawn in the highlight colour while
    // the field is open; none once it is closed.
    void matchesAreHighlightedOnScreen()
    {
        PaneWindow w("xx ab xx ab\nab\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Must equal the colour the pane paints with, since pixels are compared exactly.
        const QRgb highlight = qRgb(255, 230, 120);
        // Renders the viewport and collects the rows holding at least one highlight pixel. The row
        // is y divided by the height of a line: with 200 pixels for 10 lines, y = 25 falls in row
        // 1. Taking the height from the image keeps this right on scaled screens.
        const auto highlightedRows = [&] {
            const QImage shot = w.pane->viewport()->grab().toImage();
            QSet<int> rows;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixel(x, y) == highlight)
                        rows.insert(y / (shot.height() / w.pane->visibleLineCount()));
            return rows;
        };
        QVERIFY(highlightedRows().isEmpty());
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("ab"));
        QTRY_VERIFY(highlightedRows().contains(0)); // the second "ab" of line 0
        QVERIFY(highlightedRows().contains(1));
        QTest::keyClick(w.edit(), Qt::Key_Escape);
        QTRY_VERIFY(highlightedRows().isEmpty());
    }

    void matchInALongLineIsScrolledIntoView()
    {
        // One line of 10 MiB with the match at its very end, so neither the search nor the
        // horizontal scrolling can get by with the start of the line.
        QByteArray line(10 * 1024 * 1024, 'x');
        line += "needle\n";
        PaneWindow w(line);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("needle"));
        QTRY_COMPARE(w.selection(), Selection(10 * 1024 * 1024, 10 * 1024 * 1024 + 6));
        QVERIFY(w.pane->horizontalScrollBar()->value() > 0);
        // characterRect() is in viewport coordinates, hence rect(), which starts at 0,0, and not
        // geometry().
        QVERIFY(w.pane->viewport()->rect().contains(w.pane->characterRect(w.pane->selectionStart())));
    }

    // A search over a long text goes slice by slice: the window answers
    // meanwhile, says it is searching, and a new keystroke starts over.
    void longSearchRunsInSlicesAndIsCancelledByTyping()
    {
        QByteArray text = testfiles::seqOutput(3'000'000);
        // Taken before the marker is appended, so it is the offset where the marker starts.
        const qsizetype marker = text.size();
        text += "ENDMARK\n";
        PaneWindow w(text);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("endmar"));
        // Checked straight after the keys, with no wait: the only match is at the far end, so the
        // search must still be under way.
        QVERIFY(w.field()->isSearching());
        QVERIFY(w.pane->findChild<QWidget *>(QStringLiteral("findStatus"))->isVisible());
        QTest::keyClicks(w.edit(), QStringLiteral("k"));
        // The macro gives up after five seconds by default, so the restarted search has to cross
        // the whole text within that time.
        QTRY_VERIFY(!w.field()->isSearching());
        QCOMPARE(w.selection(), Selection(marker, marker + 7));
        QVERIFY(!w.pane->findChild<QWidget *>(QStringLiteral("findStatus"))->isVisible());
    }

    void newTextEndsTheSearchOfTheOld()
    {
        PaneWindow w(testfiles::seqOutput(3'000'000) + "ENDMARK\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("endmark"));
        QVERIFY(w.field()->isSearching());
        w.pane->setOutput("new text\n", {});
        // No events are processed in between, so setOutput() itself has to stop the search.
        QVERIFY(!w.field()->isSearching());
        // Gives a slice left over from the old search time to run. It would show itself by
        // selecting something in the new text, which does not contain "endmark".
        QTest::qWait(50);
        QVERIFY(!w.pane->hasSelection());
    }

    // A match that would lie under the field is shown clear of it: the view
    // scrolls it below the field, or sideways, or where the text cannot move,
    // the field makes way.
    void matchIsNeverUnderTheField_data()
    {
        QTest::addColumn<int>("matchLine");
        QTest::addColumn<bool>("wideLine"); // a line wider than the pane, so the text can move sideways
        QTest::newRow("found above the view") << 100 << false;
        QTest::newRow("on the first line") << 0 << false;
        QTest::newRow("on the first line of a wide text") << 0 << true;
    }
    void matchIsNeverUnderTheField()
    {
        QFETCH(int, matchLine);
        QFETCH(bool, wideLine);
        // This first text only serves to measure where the field opens and how wide a character
        // is; the real text is then built to put the match behind the field.
        PaneWindow w("x\n");
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        const int fieldLeft = w.field()->geometry().left() - w.pane->viewport()->geometry().left();
        QTest::keyClick(w.edit(), Qt::Key_Escape);
        w.pane->setOutput("xx\n", {});
        const int column = w.pane->characterRect(1).left() - w.pane->characterRect(0).left();
        // Also guards the division by the column width below.
        QVERIFY(column > 0);

        QByteArray text;
        for (int line = 0; line < 200; ++line) {
            if (line == matchLine)
                text += QByteArray(fieldLeft / column + 2, ' ') + "target";
            else if (wideLine && line == 1)
                text += QByteArray(500, 'w');
            else
                text += "line";
            text += '\n';
        }
        w.pane->setOutput(text, {});
        // Moves caret and view to the end, so the search has to wrap round to the match and the
        // view has to scroll up to it.
        QTest::keyClick(w.pane, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w.pane, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.edit(), QStringLiteral("target"));
        QTRY_COMPARE(w.selected(), QStringLiteral("target"));

        const QPoint origin = w.pane->viewport()->geometry().topLeft();
        // Joins the boxes of the first and last character; the end is exclusive, hence the - 1.
        // The result is moved from viewport to pane coordinates, those of the field's geometry, or
        // the two could not be compared.
        const QRect match = w.pane->characterRect(w.pane->selectionStart())
                                .united(w.pane->characterRect(w.pane->selectionEnd() - 1))
                                .translated(origin);
        // Keeping clear of the field must not push any part of the match out of view.
        QVERIFY(w.pane->viewport()->geometry().contains(match));
        QVERIFY2(!w.field()->geometry().intersects(match),
                 qPrintable(QStringLiteral("field %1,%2 %3x%4, match %5,%6 %7x%8")
                                .arg(w.field()->x()).arg(w.field()->y()).arg(w.field()->width()).arg(w.field()->height())
                                .arg(match.x()).arg(match.y()).arg(match.width()).arg(match.height())));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPaneFindField)
#include "tst_panefindfield.moc"
