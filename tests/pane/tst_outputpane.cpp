// The output pane as a real widget on the offscreen platform.
#include "testfiles.h"

#include "pane/lineslice.h"
#include "pane/outputpane.h"
#include "pane/stylepalette.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// Builds a pane of a fixed size with the whole output set before it is shown, then waits until its
// window is exposed. The default end is status 0. QVERIFY returns without a value and so cannot
// stand in here: a window that never appears comes back as nullptr, and callers check the pointer
// before use.
std::unique_ptr<pane::OutputPane> shownPane(const QByteArray &bytes)
{
    auto pane = std::make_unique<pane::OutputPane>();
    pane->resize(337, 209);
    pane->setOutput(bytes, {});
    pane->show();
    QApplication::setActiveWindow(pane.get());
    pane->setFocus();
    if (!QTest::qWaitForWindowExposed(pane.get()))
        return nullptr;
    return pane;
}

// Sends one event straight to the viewport and returns once it is handled, with no event loop in
// between. at is in viewport coordinates; buttons are those held after the event, so a release
// passes NoButton.
void sendMouse(pane::OutputPane &pane, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = pane.viewport();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

// A point just inside the left edge of the character at offset: the caret
// goes before that character.
QPointF pointBefore(pane::OutputPane &pane, qsizetype offset)
{
    // offset counts bytes of the pane's UTF-8 text. One pixel in from the left is nearer to this
    // character's start than to its end, and the middle of the box keeps the point on the row.
    const QRect box = pane.characterRect(offset);
    return QPointF(box.left() + 1, box.center().y());
}

// Whether anything but the background was drawn.
bool showsSomething(pane::OutputPane &pane)
{
    // Draws the viewport alone, without the scroll bars, and stops at the first pixel that differs
    // from the palette's base colour. Whatever is painted counts, a caret as much as a glyph.
    const QImage shot = pane.viewport()->grab().toImage();
    const QRgb background = pane.palette().base().color().rgb();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != background)
                return true;
    return false;
}

QByteArray numberedLines(int count, int width = 0)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        QByteArray line = "line " + QByteArray::number(i);
        if (width > 0)
            line = line.leftJustified(width, '.');
        bytes += line;
        if (i + 1 < count)
            bytes += '\n';
    }
    return bytes;
}

QAccessibleTextInterface *accessibleText(pane::OutputPane &pane)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pane);
    return accessible ? accessible->textInterface() : nullptr;
}

} // namespace

// A test builds its own pane where it needs one, mostly through shownPane, and the _data slots
// supply the rows that QFETCH reads. The clipboard belongs to the application and outlives a test,
// so tests clear it or put in a known text where a copy that did nothing has to show.
class TestOutputPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selectAllCopiesExactText_data();
    void selectAllCopiesExactText();
    void ctrlInsertCopiesSelection();
    void mouseDragSelectsAcrossLines();
    void dragPastTheBottomScrollsAndSelects();
    void shiftClickExtendsSelection();
    void doubleClickSelectsWord();
    void caretAndSelectionSurviveScrolling();
    void ctrlEndShowsLastLine();
    void endShowsEndOfLongLine();
    void keyboardAtEdges_data();
    void keyboardAtEdges();
    void nothingEdits();
    void emptyText();
    void tenMegabyteLineDisplays();
    void fifteenMillionLinesDisplay();
    void accessibleTextEqualsPaneText_data();
    void accessibleTextEqualsPaneText();
    void accessibleFollowsCaretAndLines();
    void contextMenuReadsLikeTheCommandBoxs_data();
    void contextMenuReadsLikeTheCommandBoxs();
    void appendingFollowsTheEnd();
    void endOfAppendingKeepsTheView_data();
    void endOfAppendingKeepsTheView();
    void appendingGrowsTheLastLine();
    void stylesAreDrawn_data();
    void stylesAreDrawn();
    void everyForegroundReadsOnThePane();
    void boldIsTheFontsBoldWeight();
    void accessibleTextIsTheShownText();
    void rewritingTheLastLineKeepsTheCaretInTheText();
    void linesRewrittenAboveAreShownCopiedAndRead();
    void concealedTextIsHiddenButCopied();
    void noticesArePlain_data();
    void noticesArePlain();
};

void TestOutputPane::selectAllCopiesExactText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ASCII") << QByteArray("total 8\ndrwxr-xr-x 2 root root\n")
                           << QStringLiteral("total 8\ndrwxr-xr-x 2 root root\n");
    QTest::newRow("Japanese") << QByteArray("日本語のテキスト\r\n二行目")
                              << QStringLiteral("日本語のテキスト\r\n二行目");
    // Bytes that form no character become one U+FFFD apiece: \xFF and \xFE give two, and the cut
    // sequence \xE3\x81 gives two more rather than one.
    QTest::newRow("invalid bytes") << QByteArray("a\xFF\xFE b\xE3\x81")
                                   << QStringLiteral("a\uFFFD\uFFFD b\uFFFD\uFFFD");
    // The size 7 is passed because the NUL after x would otherwise end the literal.
    QTest::newRow("controls and tabs") << QByteArray("x\0y\az\tw", 7) << QString::fromUtf8("x\0y\az\tw", 7);
    QTest::newRow("colours") << QByteArray("\x1b[32mgreen\x1b[0m and \x1b[1mbold\x1b[0m\n")
                             << QStringLiteral("green and bold\n");
    // CR goes back to the start of the line, and the 13 new characters cover the 12 old ones; the
    // text holds the line as last written.
    QTest::newRow("progress line") << QByteArray("progress 10%\rprogress 100%\n") << QStringLiteral("progress 100%\n");
    QTest::newRow("byte-order mark first") << QByteArray("\x1b[1m\xEF\xBB\xBFone") << QStringLiteral("\uFEFFone");
}

void TestOutputPane::selectAllCopiesExactText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    auto pane = shownPane(bytes);
    QVERIFY(pane);
    // Without this, a Ctrl+C that did nothing could pass on an equal text left from before.
    QGuiApplication::clipboard()->clear();

    QTest::keyClick(pane.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane.get(), Qt::Key_C, Qt::ControlModifier);

    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(pane->text(), expected);
    // The pane holds converted text, not the bytes it was given: for the invalid row utf8() has
    // three-byte U+FFFD characters where single bytes came in. Offsets count in this text.
    QCOMPARE(pane->utf8(), expected.toUtf8());
}

void TestOutputPane::ctrlInsertCopiesSelection()
{
    auto pane = shownPane("alpha beta\ngamma");
    QVERIFY(pane);
    // Byte 6 is the b of beta; the LF is byte 10, so 13 stops after ga on the second line.
    pane->setSelection(6, 13);
    QTest::keyClick(pane.get(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta\nga"));
}

void TestOutputPane::mouseDragSelectsAcrossLines()
{
    auto pane = shownPane("first line\nsecond line\nthird");
    QVERIFY(pane);
    sendMouse(*pane, QEvent::MouseButtonPress, pointBefore(*pane, 2), Qt::LeftButton);
    // The second line starts at byte 11, so 15 is the gap after seco. The anchor stays where the
    // press was and the caret follows the move.
    sendMouse(*pane, QEvent::MouseMove, pointBefore(*pane, 15), Qt::LeftButton);
    sendMouse(*pane, QEvent::MouseButtonRelease, pointBefore(*pane, 15), Qt::NoButton);

    QCOMPARE(pane->selectedText(), QStringLiteral("rst line\nseco"));
    QCOMPARE(pane->anchorPosition(), 2);
    QCOMPARE(pane->caretPosition(), 15);
}

void TestOutputPane::dragPastTheBottomScrollsAndSelects()
{
    auto pane = shownPane(numberedLines(200));
    QVERIFY(pane);
    sendMouse(*pane, QEvent::MouseButtonPress, pointBefore(*pane, 1), Qt::LeftButton);
    // 40 pixels under the viewport, where no line is drawn. The single move has to scroll by
    // itself: the checks follow at once, with the button still held and no event loop run.
    const QPointF below(20, pane->viewport()->height() + 40);
    sendMouse(*pane, QEvent::MouseMove, below, Qt::LeftButton);

    QVERIFY(pane->firstVisibleLine() > 0);
    const qsizetype caretLine = pane->paneText().lineAt(pane->caretPosition());
    QVERIFY(caretLine >= pane->visibleLineCount());
    QVERIFY(caretLine < pane->firstVisibleLine() + pane->visibleLineCount());
    QCOMPARE(pane->anchorPosition(), 1);
    sendMouse(*pane, QEvent::MouseButtonRelease, below, Qt::NoButton);
}

void TestOutputPane::shiftClickExtendsSelection()
{
    auto pane = shownPane("one two\nthree four");
    QVERIFY(pane);
    sendMouse(*pane, QEvent::MouseButtonPress, pointBefore(*pane, 4), Qt::LeftButton);
    sendMouse(*pane, QEvent::MouseButtonRelease, pointBefore(*pane, 4), Qt::NoButton);
    sendMouse(*pane, QEvent::MouseButtonPress, pointBefore(*pane, 13), Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(*pane, QEvent::MouseButtonRelease, pointBefore(*pane, 13), Qt::NoButton, Qt::ShiftModifier);
    QCOMPARE(pane->selectedText(), QStringLiteral("two\nthree"));
}

void TestOutputPane::doubleClickSelectsWord()
{
    auto pane = shownPane("hello wide world\n日本語 テキスト");
    QVERIFY(pane);
    sendMouse(*pane, QEvent::MouseButtonDblClick, pointBefore(*pane, 8), Qt::LeftButton);
    QCOMPARE(pane->selectedText(), QStringLiteral("wide"));
}

void TestOutputPane::caretAndSelectionSurviveScrolling()
{
    // 300 lines of 200 characters give both scroll bars a range. A line takes 201 bytes with its
    // LF, so the caret goes to 7 * 201 + 10 = 1417.
    auto pane = shownPane(numberedLines(300, 200));
    QVERIFY(pane);
    const panetext::PaneText &text = pane->paneText();
    pane->setSelection(text.lineStart(5) + 3, text.lineStart(7) + 10);
    const QString selected = pane->selectedText();
    const QRect caretBox = pane->characterRect(pane->caretPosition());

    pane->verticalScrollBar()->setValue(150);
    pane->horizontalScrollBar()->setValue(400);
    QWheelEvent wheel(QPointF(20, 20), pane->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane->viewport(), &wheel);
    QVERIFY(pane->verticalScrollBar()->value() > 150);
    QVERIFY(showsSomething(*pane));

    QCOMPARE(pane->selectedText(), selected);
    QCOMPARE(pane->caretPosition(), text.lineStart(7) + 10);
    // Both bars return to zero, where caretBox was measured, so the caret's rectangle must come
    // back to the pixel.
    pane->verticalScrollBar()->setValue(0);
    pane->horizontalScrollBar()->setValue(0);
    QCOMPARE(pane->characterRect(pane->caretPosition()), caretBox);
    QCOMPARE(pane->selectedText(), selected);
}

void TestOutputPane::ctrlEndShowsLastLine()
{
    auto pane = shownPane(numberedLines(1000));
    QVERIFY(pane);
    QTest::keyClick(pane.get(), Qt::Key_End, Qt::ControlModifier);

    const qsizetype last = pane->paneText().lineCount() - 1;
    QCOMPARE(pane->caretPosition(), pane->utf8().size());
    QVERIFY(pane->firstVisibleLine() <= last);
    QVERIFY(pane->firstVisibleLine() + pane->visibleLineCount() > last);
    const QRect caretBox = pane->characterRect(pane->caretPosition());
    QVERIFY(pane->viewport()->rect().contains(caretBox.center()));
    QCOMPARE(pane->paneText().lineAt(pane->positionAt(caretBox.center())), last);
}

void TestOutputPane::endShowsEndOfLongLine()
{
    auto pane = shownPane(QByteArray(5000, 'x') + "\nshort");
    QVERIFY(pane);
    QTest::keyClick(pane.get(), Qt::Key_End);
    QCOMPARE(pane->caretPosition(), 5000);
    QVERIFY(pane->horizontalScrollBar()->value() > 0);
    QVERIFY(pane->viewport()->rect().contains(pane->characterRect(5000).center()));
    QTest::keyClick(pane.get(), Qt::Key_Home);
    QCOMPARE(pane->caretPosition(), 0);
    QCOMPARE(pane->horizontalScrollBar()->value(), 0);
}

void TestOutputPane::keyboardAtEdges_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<qsizetype>("expectedAnchor");
    QTest::addColumn<qsizetype>("expectedCaret");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Test data must match the column types exactly. The parameters turn the literals into them: a
    // string into QByteArray, 0 into qsizetype and a Qt::Key into int.
    const auto row = [](const char *name, const QByteArray &bytes, qsizetype anchor, qsizetype caret, int key,
                        Qt::KeyboardModifiers modifiers, qsizetype expectedAnchor, qsizetype expectedCaret) {
        QTest::newRow(name) << bytes << anchor << caret << key << modifiers << expectedAnchor << expectedCaret;
    };
    row("Left at the start", "ab\ncd", 0, 0, Qt::Key_Left, none, 0, 0);
    row("Right at the end", "ab\ncd", 5, 5, Qt::Key_Right, none, 5, 5);
    row("Up on the first line", "ab\ncd", 1, 1, Qt::Key_Up, none, 1, 1);
    row("Down on the last line", "ab\ncd", 4, 4, Qt::Key_Down, none, 4, 4);
    row("Down keeps the column", "abc\nabc", 2, 2, Qt::Key_Down, none, 6, 6);
    // The second line is bytes 7 and 8; column 5 does not exist there, so the caret stops at its
    // end, 9.
    row("Down to a shorter line", "abcdef\nab", 5, 5, Qt::Key_Down, none, 9, 9);
    // CR LF is one step: the caret does not stop at 3, between the two.
    row("Right steps over CR LF", "ab\r\ncd", 2, 2, Qt::Key_Right, none, 4, 4);
    row("Left steps over CR LF", "ab\r\ncd", 4, 4, Qt::Key_Left, none, 2, 2);
    row("End stops before CR LF", "ab\r\ncd", 0, 0, Qt::Key_End, none, 2, 2);
    row("Home", "ab\ncd", 4, 4, Qt::Key_Home, none, 3, 3);
    row("Right over a Japanese character", "日本", 0, 0, Qt::Key_Right, none, 3, 3);
    // e and the two bytes of U+0301 are one character to the caret, three bytes in all.
    row("Right over a combining sequence", "e\xCC\x81x", 0, 0, Qt::Key_Right, none, 3, 3);
    // The literal is split before a, a hex digit that would otherwise join the \x80 escape.
    row("Right over an emoji", "\xF0\x9F\x98\x80" "a", 0, 0, Qt::Key_Right, none, 4, 4);
    row("Ctrl+Home", "ab\ncd", 4, 4, Qt::Key_Home, ctrl, 0, 0);
    row("Ctrl+End", "ab\ncd", 1, 1, Qt::Key_End, ctrl, 5, 5);
    row("PgDn on the last page", "a\nb\nc\nd", 0, 0, Qt::Key_PageDown, none, 6, 6);
    row("PgUp on the first page", "ab\ncd", 1, 1, Qt::Key_PageUp, none, 1, 1);
    row("Shift+Right at the end", "ab", 0, 2, Qt::Key_Right, shift, 0, 2);
    row("Shift+Left", "ab", 2, 2, Qt::Key_Left, shift, 2, 1);
    row("Shift+Up on the first line", "ab\ncd", 2, 2, Qt::Key_Up, shift, 2, 2);
    row("Shift+Ctrl+End", "ab\ncd", 1, 1, Qt::Key_End, ctrl | shift, 1, 5);
    // The anchor is the later end here. Right goes to that end, 3, and not one step on from the
    // caret at 1.
    row("Right ends a selection at its end", "abcd", 3, 1, Qt::Key_Right, none, 3, 3);
    row("Left ends a selection at its start", "abcd", 1, 3, Qt::Key_Left, none, 1, 1);
    row("Ctrl+Right to the next word", "foo bar", 0, 0, Qt::Key_Right, ctrl, 4, 4);
    row("Ctrl+Left back to a word start", "foo bar", 7, 7, Qt::Key_Left, ctrl, 4, 4);
}

void TestOutputPane::keyboardAtEdges()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, caret);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(qsizetype, expectedAnchor);
    QFETCH(qsizetype, expectedCaret);

    auto pane = shownPane(bytes);
    QVERIFY(pane);
    pane->setSelection(anchor, caret);
    QTest::keyClick(pane.get(), Qt::Key(key), modifiers);
    QCOMPARE(pane->anchorPosition(), expectedAnchor);
    QCOMPARE(pane->caretPosition(), expectedCaret);
    // The rows are valid UTF-8 without escape sequences, so the held text equals the input unless
    // a key changed it.
    QCOMPARE(pane->utf8(), bytes);
}

void TestOutputPane::nothingEdits()
{
    auto pane = shownPane("keep me\nas I am");
    QVERIFY(pane);
    // Serves twice: a paste would put it in the text, and a cut would replace it on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    pane->setSelection(0, 4);
    QTest::keyClicks(pane.get(), QStringLiteral("xyz"));
    for (const int key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab})
        QTest::keyClick(pane.get(), Qt::Key(key));
    QTest::keyClick(pane.get(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(pane.get(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(pane.get(), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(pane->utf8(), QByteArray("keep me\nas I am"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
}

void TestOutputPane::emptyText()
{
    auto pane = shownPane("something");
    QVERIFY(pane);
    // A selection is left in place so that offsets 2 and 5, past the end of an empty text, would
    // show if clear() kept them.
    pane->setSelection(2, 5);
    pane->clear();
    QCOMPARE(pane->text(), QString());
    QCOMPARE(pane->utf8(), QByteArray());
    QCOMPARE(pane->paneText().lineCount(), 1);
    QVERIFY(!pane->hasSelection());
    QCOMPARE(pane->caretPosition(), 0);

    // Ctrl+A on an empty text selects nothing, and the Ctrl+C after it must leave the clipboard
    // alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
                                         {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Down, Qt::NoModifier},
                                         {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_PageDown, Qt::NoModifier}})
        QTest::keyClick(pane.get(), key, modifiers);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
    QCOMPARE(pane->caretPosition(), 0);
    QCOMPARE(pane->verticalScrollBar()->maximum(), 0);
    QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
    pane->viewport()->grab(); // paints without a line to show
    QAccessibleTextInterface *accessible = accessibleText(*pane);
    QVERIFY(accessible);
    QCOMPARE(accessible->characterCount(), 0);
    QCOMPARE(accessible->text(0, 0), QString());
}

void TestOutputPane::tenMegabyteLineDisplays()
{
    QByteArray line;
    for (int i = 0; i < 1'000'000; ++i)
        line += "0123456789";
    auto pane = shownPane(line);
    QVERIFY(pane);
    QVERIFY(showsSomething(*pane));
    QScrollBar *horizontal = pane->horizontalScrollBar();
    QVERIFY(horizontal->maximum() > 0);

    horizontal->setValue(horizontal->maximum() / 2);
    QVERIFY(showsSomething(*pane));
    // What is hit at a point is what is drawn there, in the middle of the line.
    const qsizetype hit = pane->positionAt(QPointF(50, 5));
    // Half way along the bar has to be about half way through ten million characters; the middle
    // third leaves room for the part the viewport takes and for rounding.
    QVERIFY(hit > line.size() / 3 && hit < line.size() * 2 / 3);
    const QRect box = pane->characterRect(hit);
    // The box of the character hit at x 50 may begin at most one width away from it; a larger gap
    // means that hit testing and drawing place characters differently this far into the line.
    QVERIFY2(qAbs(box.left() - 50) <= box.width(), qPrintable(QString::number(box.left())));

    QTest::keyClick(pane.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(pane->caretPosition(), line.size());
    QVERIFY(pane->viewport()->rect().contains(pane->characterRect(line.size()).center()));
    QTest::keyClick(pane.get(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(pane->selectedText(), QStringLiteral("9"));
}

void TestOutputPane::fifteenMillionLinesDisplay()
{
    auto pane = shownPane(testfiles::seqOutput(15'000'000));
    QVERIFY(pane);
    const panetext::PaneText &text = pane->paneText();
    QCOMPARE(text.lineCount(), 15'000'001); // the final LF opens an empty line
    QVERIFY(showsSomething(*pane));
    QCOMPARE(pane->positionAt(QPointF(0, 1)), 0);

    QTest::keyClick(pane.get(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(showsSomething(*pane));
    const qsizetype lastNumber = 15'000'000 - 1;
    QCOMPARE(text.textBetween(text.lineStart(lastNumber), text.lineEnd(lastNumber)), QStringLiteral("15000000"));
    const QRect numberBox = pane->characterRect(text.lineStart(lastNumber));
    QVERIFY(pane->viewport()->rect().contains(numberBox.center()));
    QCOMPARE(pane->positionAt(QPointF(0, numberBox.center().y())), text.lineStart(lastNumber));
}

void TestOutputPane::accessibleTextEqualsPaneText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QByteArray("ls -l\ntotal 0\n");
    QTest::newRow("Japanese") << QByteArray("ファイルが見つかりません\r\n");
    QTest::newRow("invalid bytes") << QByteArray("ok\xC0\xAF\xFF end");
    // Ten bytes: four for the emoji, then NUL, a tab and the four of the escape sequence. The size
    // is given because of the NUL.
    QTest::newRow("emoji and controls") << QByteArray("\xF0\x9F\x98\x80\0\t\x1B[0m", 10);
    QTest::newRow("byte-order mark starting lines") << QByteArray("\x1b[1m\xEF\xBB\xBFone\n\xEF\xBB\xBFtwo");
}

void TestOutputPane::accessibleTextEqualsPaneText()
{
    QFETCH(QByteArray, bytes);
    auto pane = shownPane(bytes);
    QVERIFY(pane);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(pane.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    // The accessible text counts UTF-16 units, not the pane's bytes: an emoji is two here and four
    // there.
    QCOMPARE(text->characterCount(), pane->text().size());
    QCOMPARE(text->text(0, text->characterCount()), pane->text());
}

void TestOutputPane::accessibleFollowsCaretAndLines()
{
    auto pane = shownPane("first\r\nsecond 日本\nthird");
    QVERIFY(pane);
    QAccessibleTextInterface *text = accessibleText(*pane);
    QVERIFY(text);
    const QString whole = pane->text();
    const int second = int(whole.indexOf(QStringLiteral("second")));
    const int third = int(whole.indexOf(QStringLiteral("third")));

    pane->setSelection(17, 17); // after "second 日" in bytes
    // Byte 17 is unit 15: first and CR LF take 7, second and its blank 7, and 日 one unit for its
    // three bytes.
    QCOMPARE(text->cursorPosition(), second + 8);
    int start = 0;
    int end = 0;
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
             QStringLiteral("second 日本\n"));
    QCOMPARE(start, second);
    QCOMPARE(end, third);
    QCOMPARE(text->textBeforeOffset(third, QAccessible::LineBoundary, &start, &end), QStringLiteral("second 日本\n"));
    QCOMPARE(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), QStringLiteral("second 日本\n"));
    QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), QStringLiteral("first"));
    QCOMPARE(text->textAtOffset(5, QAccessible::CharBoundary, &start, &end), QStringLiteral("\r\n"));

    text->setCursorPosition(third + 2);
    // Back from units to bytes: third starts at unit 17 but at byte 21, so the caret goes to 23.
    QCOMPARE(pane->caretPosition(), pane->utf8().indexOf("third") + 2);
    text->setSelection(0, second, second + 6);
    QCOMPARE(pane->selectedText(), QStringLiteral("second"));
    const QRect box = text->characterRect(third);
    QVERIFY(box.isValid());
    // A quarter of the width left of the middle is inside the left half of the character, so the
    // nearest offset is its own and not the next.
    QCOMPARE(text->offsetAtPoint(box.center() - QPoint(box.width() / 4, 0)), third);
}

// The pane's own menu says Copy and Select All in the words of the command
// box's edit menu, Japanese with the toolkit's translations and without.
void TestOutputPane::contextMenuReadsLikeTheCommandBoxs_data()
{
    QTest::addColumn<bool>("translated");
    QTest::newRow("toolkit translated") << true;
    QTest::newRow("no translations") << false;
}

void TestOutputPane::contextMenuReadsLikeTheCommandBoxs()
{
    QFETCH(bool, translated);
    QTranslator toolkit;
    if (translated) {
        QVERIFY(toolkit.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        // Installed before the pane and the box exist, so whatever either menu reads from the
        // toolkit is already translated.
        QCoreApplication::installTranslator(&toolkit);
    }
    auto pane = shownPane("some text\n");
    QVERIFY(pane);
    QStringList texts;
    // Set up before the key press, because a menu that runs its own event loop would not return
    // from keyClick until it is closed. The timer fires in whichever loop runs next, reads the
    // menu and closes it; without a menu texts stays empty and the wait below times out.
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
            menu->close();
        }
    });
    QTest::keyClick(pane.get(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_COMPARE(texts.size(), 2);
    QLineEdit box;
    const std::unique_ptr<QMenu> boxMenu(box.createStandardContextMenu());
    QStringList boxTexts;
    for (const QAction *action : boxMenu->actions())
        boxTexts << action->text().section(QLatin1Char('\t'), 0, 0); // without the key shown after a tab
    QCoreApplication::removeTranslator(&toolkit);
    QCOMPARE(texts, (QStringList{QStringLiteral("コピー(&C)"), QStringLiteral("すべてを選択")}));
    if (translated) {
        QVERIFY(boxTexts.contains(texts.at(0)));
        QVERIFY(boxTexts.contains(texts.at(1)));
    }
}

namespace {

// Appends bytes to pane in pieces of about 997 bytes, cut between characters.
void appendInPieces(pane::OutputPane &pane, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype next = std::min<qsizetype>(bytes.size(), at + 997);
        // Bytes of the form 10xxxxxx continue a character, so the cut moves right past them, by at
        // most three in valid UTF-8: a piece has up to 1000 bytes.
        while (next < bytes.size() && (uchar(bytes.at(next)) & 0xC0) == 0x80)
            ++next;
        pane.appendOutput(QByteArrayView(bytes).sliced(at, next - at));
        at = next;
    }
}

// The last line's index must be below the first row past the page: with 100 lines and 10 in the
// page, a first line of 90 gives 100 > 99, while 89 gives 99 and fails.
bool showsLastLine(const pane::OutputPane &pane)
{
    return pane.firstVisibleLine() + pane.visibleLineCount() > pane.paneText().lineCount() - 1;
}

} // namespace

void TestOutputPane::appendingFollowsTheEnd()
{
    auto pane = shownPane("the previous output\n");
    QVERIFY(pane);
    pane->selectAll();
    pane->beginOutput();
    QVERIFY(pane->isAppending());
    QCOMPARE(pane->text(), QString());
    QVERIFY(!pane->hasSelection());

    const QByteArray whole = numberedLines(1000, 120) + "\n終わり";
    appendInPieces(*pane, whole);
    // Within a refresh the view follows the last line.
    QTRY_VERIFY(showsLastLine(*pane));
    QCOMPARE(pane->firstVisibleLine(), pane->verticalScrollBar()->maximum());

    pane->endOutput({});
    QVERIFY(!pane->isAppending());
    QCOMPARE(pane->utf8(), whole);
    QCOMPARE(pane->horizontalScrollBar()->value(), 0);
    // The same ranges as the whole text set at once.
    auto set = shownPane(whole);
    QVERIFY(set);
    // However the pieces fell, the scroll ranges and the widest line must end as they do when the
    // same text is measured in one go.
    QCOMPARE(pane->verticalScrollBar()->maximum(), set->verticalScrollBar()->maximum());
    QCOMPARE(pane->horizontalScrollBar()->maximum(), set->horizontalScrollBar()->maximum());
    QCOMPARE(pane->paneText().widestColumns(), set->paneText().widestColumns());
}

// The user scrolls (-1: not at all, -2: back to the end) while the output
// comes; at its end, a followed tail stays in view with the caret on the
// last line, and a view scrolled away stays where it is.
void TestOutputPane::endOfAppendingKeepsTheView_data()
{
    QTest::addColumn<int>("scrollTo");
    QTest::newRow("followed") << -1;
    QTest::newRow("scrolled away") << 10;
    QTest::newRow("scrolled to the top") << 0;
    QTest::newRow("scrolled away and back to the end") << -2;
}
void TestOutputPane::endOfAppendingKeepsTheView()
{
    QFETCH(int, scrollTo);
    auto pane = shownPane({});
    QVERIFY(pane);
    pane->beginOutput();
    // The LF closes the last line, so the second batch starts on a line of its own and the text
    // has 1000 lines in the end.
    appendInPieces(*pane, numberedLines(500) + '\n');
    QTRY_VERIFY(showsLastLine(*pane));
    QScrollBar *vertical = pane->verticalScrollBar();
    // Going to the maximum again must take up the following that the move to 10 gave up.
    if (scrollTo == -2) {
        vertical->setValue(10);
        vertical->setValue(vertical->maximum());
    } else if (scrollTo >= 0) {
        vertical->setValue(scrollTo);
    }
    appendInPieces(*pane, numberedLines(500));
    QTest::qWait(120); // a refresh or two
    if (scrollTo >= 0)
        QCOMPARE(pane->firstVisibleLine(), scrollTo);
    else
        QVERIFY(showsLastLine(*pane));

    pane->endOutput({});
    const qsizetype last = pane->paneText().lineCount() - 1;
    if (scrollTo >= 0) {
        QCOMPARE(pane->firstVisibleLine(), scrollTo);
        QCOMPARE(pane->caretPosition(), 0);
    } else {
        QCOMPARE(pane->firstVisibleLine(), vertical->maximum());
        QVERIFY(showsLastLine(*pane));
        QCOMPARE(pane->caretPosition(), pane->paneText().lineStart(last));
        QVERIFY(!pane->hasSelection());
    }
    // A text set whole is shown from the top again.
    pane->setOutput(numberedLines(1000), {});
    QCOMPARE(pane->firstVisibleLine(), 0);
    QCOMPARE(pane->caretPosition(), 0);
}

void TestOutputPane::appendingGrowsTheLastLine()
{
    auto pane = shownPane({});
    QVERIFY(pane);
    pane->beginOutput();
    pane->appendOutput("abc");
    // Waits until the three bytes are in and there is nothing to scroll, so that the repaint below
    // lays out abc and nothing later.
    QTRY_VERIFY(pane->paneText().size() == 3 && pane->verticalScrollBar()->maximum() == 0);
    pane->viewport()->repaint(); // lays out the line as it is now
    pane->appendOutput("def");
    pane->endOutput({});
    const QRect box = pane->characterRect(0);
    // A point at the right edge hits the end of the line as laid out. A layout kept from before
    // def would give 3.
    QCOMPARE(pane->positionAt(QPointF(pane->viewport()->width() - 1, box.center().y())), 6);
}

// Each style's run is drawn in its colours on the pane: the pixels of a
// line of spaces in a background colour, the glyphs of coloured text.
void TestOutputPane::stylesAreDrawn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("drawn");   // a colour the line must show
    QTest::addColumn<bool>("background"); // drawn behind the whole run

    QTest::newRow("red background") << QByteArray("\x1b[41m        \x1b[0m") << QColor(0xC01C28) << true;
    QTest::newRow("256-colour background") << QByteArray("\x1b[48;5;21m        \x1b[0m") << QColor(0, 0, 255) << true;
    QTest::newRow("24-bit background") << QByteArray("\x1b[48;2;10;200;30m        \x1b[m") << QColor(10, 200, 30) << true;
    QTest::newRow("inverse") << QByteArray("\x1b[7m        \x1b[27m") << QColor(Qt::black) << true;
    // Full blocks give solid areas of the text colour, free of the blended edges that letters
    // have.
    QTest::newRow("green text") << QByteArray("\x1b[32m\u2588\u2588\u2588\x1b[0m") << QColor(0x1A7F37) << false;
}

void TestOutputPane::stylesAreDrawn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, drawn);
    QFETCH(bool, background);
    auto pane = shownPane(bytes);
    QVERIFY(pane);
    const QImage shot = pane->viewport()->grab().toImage();
    // From the first character to the one holding the last byte: the sequences are not in utf8(),
    // so this covers exactly the run.
    const QRect box = pane->characterRect(0).united(pane->characterRect(pane->utf8().size() - 1));
    int matching = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            matching += shot.pixelColor(x, y) == drawn ? 1 : 0;
    // Three quarters of the box are enough, since something else may be drawn in it. A box of 64
    // by 16 has 1024 pixels and needs more than 768.
    if (background)
        QVERIFY2(matching > box.width() * box.height() * 3 / 4, qPrintable(QString::number(matching)));
    else
        QVERIFY2(matching > 0, "no pixel in the colour");
    // Outside the run the pane keeps its own background.
    QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), pane->palette().base().color());
}

// Each of the 256 colours, and a pale 24-bit one, as text on the white pane
// reaches a contrast of 4.5:1; on a background of its own a colour is kept.
void TestOutputPane::everyForegroundReadsOnThePane()
{
    using panetext::TerminalColor;
    // The relative luminance of WCAG, 0 for black and 1 for white: sRGB channels are made linear,
    // then weighted.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    pane::StylePalette palette;
    palette.setColors(Qt::black, Qt::white);
    QList<TerminalColor> colors{TerminalColor::rgb(255, 255, 180)};
    for (int i = 0; i < 256; ++i)
        colors << TerminalColor::indexed(i);
    for (const TerminalColor color : colors) {
        panetext::TextStyle style;
        style.foreground = color;
        const QTextCharFormat format = palette.format(style);
        const QColor shown = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                                : QColor(Qt::black);
        // The background is white with luminance 1, so the lighter side is 1 + 0.05. Black text
        // gives 21; a contrast of 4.5 needs a luminance of about 0.183 or less.
        const double contrast = 1.05 / (luminance(shown) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 gives %2").arg(color.code(), 0, 16).arg(contrast)));
        // The adjusting is for the pane's own background. With one set by the output, the
        // foreground must be what colorOf gives, even where the two are alike.
        style.background = TerminalColor::indexed(0);
        QCOMPARE(palette.format(style).foreground().color(), palette.colorOf(color));
    }
}

void TestOutputPane::boldIsTheFontsBoldWeight()
{
    auto pane = shownPane("\x1b[1mbold\x1b[0m plain");
    QVERIFY(pane);
    pane::LineLayouter layouter;
    layouter.setFont(pane->font());
    const pane::LineSlice &slice = layouter.slice(pane->paneText(), 0, 0, 400);
    const QList<QTextLayout::FormatRange> formats = slice.layout.formats();
    QCOMPARE(formats.size(), 1);
    QCOMPARE(formats.at(0).start, 0);
    QCOMPARE(formats.at(0).length, 4);
    QCOMPARE(formats.at(0).format.fontWeight(), int(QFont::Bold));
    // No family or size in the format, so the run keeps the pane's font and differs in weight
    // alone.
    QVERIFY(!formats.at(0).format.hasProperty(QTextFormat::FontFamilies));
    QVERIFY(!formats.at(0).format.hasProperty(QTextFormat::FontPointSize));
}

void TestOutputPane::accessibleTextIsTheShownText()
{
    // The title sequence leaves no text, and after CR GREEN is written over green, five characters
    // over five; the rest of the line stands.
    auto pane = shownPane("\x1b]0;title\x07\x1b[32mgreen\x1b[0m and \x1b[1mbold\x1b[0m\rGREEN\n");
    QVERIFY(pane);
    QAccessibleTextInterface *text = accessibleText(*pane);
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("GREEN and bold\n"));
    int start = 0;
    int end = 0;
    QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), QStringLiteral("GREEN"));
}

// A progress line rewritten while a command runs: the caret and a selection
// in it stay on character boundaries of the text as it is now.
void TestOutputPane::rewritingTheLastLineKeepsTheCaretInTheText()
{
    auto pane = shownPane({});
    QVERIFY(pane);
    pane->beginOutput();
    pane->appendOutput("done\n日本語 10%");
    // Selects the whole second line, from byte 5 to the end at 18. The x then shortens the text to
    // 17 bytes, so the old caret lies past the end.
    pane->setSelection(5, pane->utf8().size());
    pane->appendOutput("\rx");
    QCOMPARE(pane->utf8(), QByteArray("done\nx 本語 10%")); // x over half of 日
    // Both offsets fall within 本, bytes 7 to 9. Erasing the line leaves five bytes, so caret and
    // anchor have to come back to 5.
    pane->setSelection(8, 9);
    pane->appendOutput("\x1b[2K\r");
    QCOMPARE(pane->utf8(), QByteArray("done\n"));
    QCOMPARE(pane->caretPosition(), 5);
    QCOMPARE(pane->anchorPosition(), 5);
    pane->appendOutput("100%\n");
    pane->endOutput({});
    QCOMPARE(pane->text(), QStringLiteral("done\n100%\n"));
    QVERIFY(!pane->grab().isNull());
}

// Output that moves the cursor up and rewrites lines of the screen: the
// pane lays out, copies and tells the lines as they are now.
void TestOutputPane::linesRewrittenAboveAreShownCopiedAndRead()
{
    auto pane = shownPane({});
    QVERIFY(pane);
    QAccessibleTextInterface *text = accessibleText(*pane);
    QVERIFY(text);
    pane->beginOutput();
    pane->appendOutput("layer1 waiting\nlayer2 waiting\n");
    QTRY_COMPARE(text->characterCount(), 30);
    pane->viewport()->repaint(); // lays out the lines as they are now
    // Goes up two lines, erases the first and writes it anew; its LF leaves the cursor on the
    // second, which the next piece erases in turn. Erasing matters, as layer1 done is shorter than
    // what it replaces.
    pane->appendOutput("\x1b[2A\x1b[2Klayer1 done\n");
    pane->appendOutput("\x1b[2Klayer2 done\n");
    pane->endOutput({});
    const QString expected = QStringLiteral("layer1 done\nlayer2 done\n");
    QCOMPARE(pane->text(), expected);
    QCOMPARE(text->text(0, text->characterCount()), expected);
    const QRect box = pane->characterRect(0);
    // 11 is the end of layer1 done; a layout kept from the repaint would give 14, the length of
    // layer1 waiting.
    QCOMPARE(pane->positionAt(QPointF(pane->viewport()->width() - 1, box.center().y())), 11);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(pane.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

// SGR 8 hides the text as a terminal does; copy still gives it.
void TestOutputPane::concealedTextIsHiddenButCopied()
{
    auto pane = shownPane("\x1b[8m\u2588\u2588\u2588 secret\x1b[28m");
    QVERIFY(pane);
    // showsSomething counts any pixel, so nothing that is drawn for the focus, such as a caret,
    // may remain.
    pane->clearFocus();
    QVERIFY(!showsSomething(*pane));
    // The same text without the sequence must draw something; otherwise the check above could pass
    // on a pane that paints nothing at all.
    auto shown = shownPane("\u2588\u2588\u2588 secret");
    QVERIFY(shown);
    shown->clearFocus();
    QVERIFY(showsSomething(*shown));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(pane.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\u2588\u2588\u2588 secret"));
}

// The program's own lines after a command's output are drawn plain, however
// the output left its style, and a sequence it cut swallows none of them.
void TestOutputPane::noticesArePlain_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("asItCame");
    QTest::addColumn<QString>("shownOutput");
    QTest::newRow("red, whole") << QByteArray("\033[31mred line\n") << false << QStringLiteral("red line\n");
    QTest::newRow("red, as it came") << QByteArray("\033[31mred line\n") << true << QStringLiteral("red line\n");
    // The output stops inside a line, and the expected LF after red is added by the pane so that
    // the notice starts a line of its own.
    QTest::newRow("red, no line break") << QByteArray("\033[1;41mred") << true << QStringLiteral("red\n");
    // Glued to this, the notice's first bytes would be read as the rest of the sequence.
    QTest::newRow("a sequence cut") << QByteArray("\033[31mred\n\033[3") << true << QStringLiteral("red\n");
    // An unfinished title string runs on until its terminator and would take in the whole notice.
    QTest::newRow("a string cut") << QByteArray("\033[31mred\n\033]0;title") << false << QStringLiteral("red\n");
}

void TestOutputPane::noticesArePlain()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, asItCame);
    QFETCH(QString, shownOutput);
    const QString notice = QStringLiteral("出力が上限を超えたため、残りの 1 バイトは表示しません");
    const QByteArray notices = notice.toUtf8() + '\n';
    // Not shown at any point: the text and its style runs are complete without a window.
    pane::OutputPane pane;
    if (asItCame) {
        pane.beginOutput();
        pane.appendOutput(output);
        pane.endOutput({}, notices);
    } else {
        pane.setOutput(output, {}, notices);
    }
    QCOMPARE(pane.text(), shownOutput + notice + QLatin1Char('\n'));
    const panetext::PaneText &text = pane.paneText();
    // The output itself is styled from its first byte, so the notice below is not plain merely
    // because styles were lost.
    QVERIFY(text.styleRuns().styleAt(0) != panetext::StyleTable::kPlain);
    const qsizetype noticeStart = text.lineStart(text.lineCount() - 2);
    for (qsizetype at = noticeStart; at < text.size(); ++at)
        QCOMPARE(text.styleRuns().styleAt(at), panetext::StyleTable::kPlain);
}

QTEST_MAIN(TestOutputPane)
#include "tst_outputpane.moc"
