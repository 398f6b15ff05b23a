/*
 * Checks the program's main window by sending keys, clicks, wheel turns and close requests to its
 * widgets and reading back the label, the command box, the pane and the settings file. Each test
 * row gets a new window from init(), and the end of the program is replaced by a counter, m_ends.
 * Most tests enter a line through type(), which waits for the command before it returns. Anything
 * that must happen while a command runs or a dialog is open is therefore queued beforehand, with a
 * timer or WhenModalOpens, and fires inside that wait. Such callbacks leave their findings in
 * captured locals, which are compared once the wait is over.
 */
#include "console/commandconsole.h"
#include "formfixture.h"

#include "console/commandrun.h"
#include "modaldriver.h"
#include "testfiles.h"
#include "forms/forms.h"
#include "pane/outputpane.h"
#include "pane/panefindfield.h"
#include "platform/drives.h"
#include "settings/applicationpath.h"
#include "settings/positiontext.h"
#include "testfiles.h"
#include "forms/twips.h"
#include "windows/form1.h"
#include "windows/frmmenu.h"
#include "windows/layoutrule.h"
#include "windows/mod_rgn_userfunction_forms.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QToolTip>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace {

// The popup menu open right now, if it is the program's own.
bool programMenuIsOpen()
{
    // Qt reports any open popup here, such as the context menu of a line edit, so the object name
    // has to tell the program's menu from the others.
    QWidget *popup = QApplication::activePopupWidget();
    return popup && popup->objectName() == QLatin1String("mpop");
}

// Presses button at pos of widget and reports whether the program's menu
// opened; an open menu is closed again.
bool menuOpensOn(QWidget *widget, Qt::MouseButton button, QPoint pos = {})
{
    bool opened = false;
    // Queued before the press: a menu that runs its own event loop would keep mousePress() from
    // returning until it is closed, so the look at it and the closing must come from inside that
    // loop.
    QTimer::singleShot(0, [&] {
        opened = programMenuIsOpen();
        // Closes whatever popup is open, not just the program's, so that a foreign context menu
        // does not hold up the press or stay open for the next check.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    // A null pos means the centre of the widget, so the point (0, 0) itself cannot be asked for.
    QTest::mousePress(widget, button, {}, pos.isNull() ? widget->rect().center() : pos);
    QTest::mouseRelease(widget, button, {}, pos.isNull() ? widget->rect().center() : pos);
    // Where the press opened no menu loop, the queued look runs here. It writes to a local by
    // reference, so it must have run before the function returns.
    QCoreApplication::processEvents();
    QTest::qWait(10);
    return opened;
}

} // namespace

// Qt Test runs each private slot as a test, with the slot of the same name plus _data supplying
// its rows. init() and cleanup() run around each row, so rows do not share a window.
class TestForm1 : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;
    // How often the fixture has reported the end of the process since init(). The callback returns
    // instead of ending anything, so the count can go above one.
    int m_ends = 0;

    // Looks the window up in the fixture at each call, so a test that has called reopen() gets the
    // present window and not a stale reference. Usable only between init() and cleanup(), while
    // the optional holds a fixture.
    windows::Form1 &form() { return m_fixture->form(); }

    // Enters line with key and returns after the fixture's wait for the command. Timers fire
    // during that wait, which the tests that act in mid-command depend on. An empty line sends
    // only the key, which runs what the box already holds.
    void type(const QString &line, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys reach the combo box, which has the focus, as they do from a keyboard.
        QTest::keyClicks(form().Combo1, line);
        QTest::keyClick(form().Combo1, key, modifiers);
        m_fixture->waitForCommand();
    }

private Q_SLOTS:
    void init()
    {
        // Set to zero before the fixture exists, since its callback counts into this member.
        m_ends = 0;
        m_fixture.emplace(FormFixture::Options{.onEndProcess = [this] { ++m_ends; }});
        // A failure in init() makes Qt Test skip the test function, so the tests can use form()
        // without checking it.
        QVERIFY(m_fixture->isReady());
    }
    // Runs after a failed row too, so the old window is gone before init() makes the next one.
    void cleanup() { m_fixture.reset(); }

    void enterRunsTheLine_data()
    {
        // Key and modifiers travel as plain ints and are cast back in the test. The keypad's Enter
        // needs a row of its own because Qt gives it a different key code and a modifier.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterRunsTheLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        type(QStringLiteral("echo hi"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form().Text2->text(), QStringLiteral("hi\n"));
        QCOMPARE(form().Combo1->currentText(), QString());
        QCOMPARE(form().Combo1->count(), 1);
        QCOMPARE(form().Combo1->itemText(0), QStringLiteral("echo hi"));
        // The line is now in the list, but no entry is current. That keeps the box empty and lets
        // the next Down start from the newest entry.
        QCOMPARE(form().Combo1->currentIndex(), -1);
    }

    void layoutRule_data()
    {
        // Sizes are in twips, 15 to a pixel. The width is the outer width less 120: 5055 - 120 =
        // 4935. The pane's height is the client height less 600: 3735 - 600 = 3135. A frame thus
        // changes the width but not the pane: 5175 - 120 = 5055, with the pane still 3135.
        QTest::addColumn<float>("outerWidth");
        QTest::addColumn<float>("outerHeight");
        QTest::addColumn<float>("clientHeight");
        QTest::addColumn<float>("width");      // -1: not set
        QTest::addColumn<float>("paneHeight"); // -1: not set
        QTest::newRow("design, no frame") << 5055.f << 3735.f << 3735.f << 4935.f << 3135.f;
        QTest::newRow("frame of 4 pixels a side") << 5175.f << 4170.f << 3735.f << 5055.f << 3135.f;
        // The two limits differ. A pane height is set only when something is left, so 601 gives 1
        // and 600 gives nothing, whereas a width of exactly 0 is still set and only a negative
        // one, as 105 - 120 = -15, is dropped.
        QTest::newRow("client 601 twips") << 3000.f << 601.f << 601.f << 2880.f << 1.f;
        QTest::newRow("client 600 twips") << 3000.f << 600.f << 600.f << 2880.f << -1.f;
        // With no client height the pane is left alone, yet the width is still worked out: 2400 -
        // 120 = 2280.
        QTest::newRow("minimised") << 2400.f << 435.f << 0.f << 2280.f << -1.f;
        QTest::newRow("width of exactly 8 pixels") << 120.f << 3735.f << 3735.f << 0.f << 3135.f;
        QTest::newRow("narrower than 8 pixels") << 105.f << 3735.f << 3735.f << -1.f << 3135.f;
        QTest::newRow("fractional width") << 5055.5f << 3735.f << 3735.f << 4935.5f << 3135.f;
    }
    void layoutRule()
    {
        QFETCH(float, outerWidth);
        QFETCH(float, outerHeight);
        QFETCH(float, clientHeight);
        QFETCH(float, width);
        QFETCH(float, paneHeight);
        // The 600 matches the pane's top edge, 40 pixels of 15 twips, and the 120 is the 8 pixels
        // taken off the width.
        const windows::ControlExtent extent = windows::LayoutRule({outerWidth, outerHeight, clientHeight, 600.f}, 120);
        // An unset value is turned into -1 so that one float column can express both a size and
        // its absence; no row expects a real size of -1.
        QCOMPARE(extent.width.value_or(-1.f), width);
        QCOMPARE(extent.paneHeight.value_or(-1.f), paneHeight);
    }

    void pixelsToTwipsRoundsHalfToEven_data()
    {
        // Each product of pixels and 15 that ends in a half goes to the even neighbour: 7.5 to 8,
        // -7.5 to -8 and 1.5 to 2.
        QTest::addColumn<double>("pixels");
        QTest::addColumn<int>("twips");
        // 15 twips a pixel on the offscreen screen's 96 dpi
        QTest::newRow("eight") << 8.0 << 120;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("half up to even") << 0.5 << 8;   // 7.5
        // The one row that tells this rounding from rounding halves away from zero, which would
        // give 23.
        QTest::newRow("half down to even") << 1.5 << 22; // 22.5
        QTest::newRow("negative half") << -0.5 << -8;
        QTest::newRow("fraction") << 0.1 << 2; // 1.5
    }
    void pixelsToTwipsRoundsHalfToEven()
    {
        QFETCH(double, pixels);
        QFETCH(int, twips);
        QCOMPARE(mod_RGN_UserFunction::PixelsToTwipsX(pixels), twips);
    }

    // The design is 5055 by 3735 twips, which at 15 to a pixel is 337 by 249. The pane starts at
    // 40 and reaches the bottom: 249 - 40 = 209.
    void designGeometry()
    {
        // At 96 dpi: the widths are 8 pixels short of the outer width, as the
        // layout rule has it.
        QCOMPARE(form().size(), QSize(337, 249));
        // Taken from the outer width, frame included, because the layout rule works from that.
        // Without a frame it is 337 - 8 = 329.
        const int width = form().frameGeometry().width() - 8;
        QCOMPARE(form().Label1->geometry(), QRect(0, 0, width, 17));
        QCOMPARE(form().Combo1->geometry(), QRect(0, 16, width, 20));
        QCOMPARE(form().Text2->geometry(), QRect(0, 40, width, 209));
        QCOMPARE(form().windowTitle(), QStringLiteral("Quorvel"));
        QVERIFY(!form().windowIcon().isNull());
    }

    void resizeKeepsThePaneReachingTheBottom()
    {
        // The controls' width follows the outer width, so the frame's share is added to the
        // expected values: 500 - 8 = 492, plus the frame.
        const int frame = form().frameGeometry().width() - form().width();
        form().resize(500, 400);
        // The new layout may come with a later event, so the first check after each resize
        // retries. Once the pane is right, the other controls are compared directly.
        QTRY_COMPARE(form().Text2->geometry(), QRect(0, 40, 492 + frame, 360));
        QCOMPARE(form().Combo1->geometry(), QRect(0, 16, 492 + frame, 20));
        QCOMPARE(form().Label1->geometry(), QRect(0, 0, 492 + frame, 17));
        // The pane's height is the client height less 40: 41 leaves 1 and 30 leaves less than
        // nothing.
        form().resize(300, 41); // one pixel left for the pane
        QTRY_COMPARE(form().Text2->height(), 1);
        form().resize(310, 30); // nothing left: the pane keeps its height
        // Waits on the box's width because the pane's height is meant not to change and so cannot
        // show that the resize has arrived. 310 - 8 = 302.
        QTRY_COMPARE(form().Combo1->width(), 302 + frame);
        QCOMPARE(form().Text2->height(), 1);
        // After being too low for the pane, the window must pick the rule up again: 200 - 40 =
        // 160.
        form().resize(300, 200);
        QTRY_COMPARE(form().Text2->height(), 160);
    }

    void rightClickRouting_data()
    {
        // Targets are object names looked up below the form, except "strip", which stands for the
        // form itself at a point no control covers.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("label, right") << "Label1" << int(Qt::RightButton) << true;
        QTest::newRow("label, left") << "Label1" << int(Qt::LeftButton) << false;
        QTest::newRow("label, middle") << "Label1" << int(Qt::MiddleButton) << false;
        QTest::newRow("strip, right") << "strip" << int(Qt::RightButton) << true;
        QTest::newRow("strip, left") << "strip" << int(Qt::LeftButton) << false;
        // A right click in the box or the pane may well open a popup of the widget's own; the row
        // asks only that it is not the program's menu.
        QTest::newRow("command box, right") << "Combo1" << int(Qt::RightButton) << false;
        QTest::newRow("pane, right") << "Text2" << int(Qt::RightButton) << false;
    }
    void rightClickRouting()
    {
        QFETCH(QString, target);
        QFETCH(int, button);
        QFETCH(bool, opens);
        QWidget *widget = target == QLatin1String("strip") ? static_cast<QWidget *>(&form())
                                                            : form().findChild<QWidget *>(target);
        QVERIFY(widget);
        // The strip lies between the bottom of the box (36) and the pane (40).
        const QPoint at = target == QLatin1String("strip") ? QPoint(100, 38) : QPoint();
        // For every target but the strip the point is null, which makes menuOpensOn() press the
        // widget's centre.
        QCOMPARE(menuOpensOn(widget, Qt::MouseButton(button), at), opens);
        QVERIFY(form().isVisible());
    }

    void text2IsThePane()
    {
        // Searching by class as well as name makes this fail if Text2 were some other kind of
        // widget.
        auto *pane = form().findChild<pane::OutputPane *>(QStringLiteral("Text2"));
        QVERIFY(pane);
        // The design's font where it is installed, else the first of its stand-ins that is.
        QStringList installed;
        // In order of preference. The list keeps that order, so its first entry is the family the
        // pane should have chosen on this machine.
        for (const char *family : {"ＭＳ ゴシック", "Noto Sans Mono CJK JP", "IPAGothic"}) {
            if (QFontDatabase::hasFamily(QString::fromUtf8(family)))
                installed.append(QString::fromUtf8(family));
        }
        // With none of the three installed there is nothing to compare with, and the test fails
        // here instead of reading an empty list.
        QVERIFY(!installed.isEmpty());
        // The first check is on the family asked for, the second on the one Qt really matched. Qt
        // replaces a missing family silently, so the request alone would prove little.
        QCOMPARE(pane->font().families().value(0), installed.first());
        QCOMPARE(QFontInfo(pane->font()).family(), installed.first());
        QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(pane->text().isEmpty());
    }

    void ctrlFInTheCommandBoxFindsInAPaneWithText()
    {
        // With an empty pane the shortcut must not open a find field; the same key is tried again
        // once there is output.
        QTest::keyClick(form().Combo1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!form().Text2->findField());
        type(QStringLiteral("echo hi"));
        QTest::keyClick(form().Combo1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form().Text2->findField() && form().Text2->findField()->isVisible());
        // Typed into whichever widget has the focus, so this also shows that the field took it.
        // The box staying empty confirms that the letters did not go there.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hi"));
        QCOMPARE(form().Text2->selectedText(), QStringLiteral("hi"));
        QCOMPARE(form().Combo1->currentText(), QString());
    }

    void labelShowsPlainText()
    {
        // An ampersand can mark a shortcut letter in a label and the tags could be taken for rich
        // text. The slash in the closing tag also splits the name into two folders, hence
        // mkpath().
        const QString odd = QDir(m_fixture->workFolder()).filePath(QStringLiteral("a & <b>x</b>"));
        QVERIFY(QDir().mkpath(odd));
        type(QStringLiteral("cd ") + odd);
        QCOMPARE(form().Label1->text(), odd);
        // Needed besides the text: text() gives back the same string however the label draws it,
        // so only the format shows that the tags appear as typed.
        QCOMPARE(form().Label1->textFormat(), Qt::PlainText);
    }

    // A path wider than the label is drawn as its end behind an ellipsis, its
    // last folder in view; the caption, its tooltip, stays whole.
    void longDirectoryShowsItsEnd_data()
    {
        // The short row depends on the work folder's own path being short enough that the path
        // with "src" added still fits the label.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << QStringLiteral("src") << false;
        QTest::newRow("longer than the label")
            << QStringLiteral("a-folder-name-long-enough-to-fill-the-label/and-the-folder-one-is-in") << true;
    }
    void longDirectoryShowsItsEnd()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        const QString path = QDir(m_fixture->workFolder()).filePath(name);
        QVERIFY(QDir().mkpath(path));
        type(QStringLiteral("cd ") + path);
        windows::DirectoryCaption *label = form().Label1;
        QCOMPARE(label->text(), path);
        const QString shown = label->shownText();
        // Holds for both rows: what is drawn, cut or not, must fit inside the label.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        if (!cut) {
            QCOMPARE(shown, path);
            return;
        }
        // Dropping the leading ellipsis must leave an exact tail of the path, which proves that
        // the cut was made at the front and nothing was altered.
        QVERIFY2(shown.startsWith(QChar(0x2026)) && path.endsWith(shown.mid(1)), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("/and-the-folder-one-is-in")), qPrintable(shown));
        // The tooltip event is sent directly, which spares the test a real hover and its delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &help);
        QTRY_COMPARE(QToolTip::text(), path);
        // The tooltip is shared by the whole application and would otherwise still be up for a
        // later test.
        QToolTip::hideText();
    }

    void downPicksTheNewestLine()
    {
        type(QStringLiteral("echo a"));
        type(QStringLiteral("echo b"));
        // The history runs from newest to oldest and no entry is current, so the first Down lands
        // on entry 0, "echo b", and the second on entry 1, "echo a".
        QTest::keyClick(form().Combo1, Qt::Key_Down);
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("echo b"));
        QTest::keyClick(form().Combo1, Qt::Key_Down);
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("echo a"));
        type(QString()); // Enter runs the picked line
        // Only the last command's output is there: each command starts with an emptied pane.
        QCOMPARE(form().Text2->text(), QStringLiteral("a\n"));
        // Running a line again moves it to the top instead of adding it twice, so the count stays
        // 2.
        QCOMPARE(form().Combo1->itemText(0), QStringLiteral("echo a"));
        QCOMPARE(form().Combo1->count(), 2);
    }

    void restoredHistoryLeavesNoEntryCurrent()
    {
        // COMBO0 is the newest line. The file is written first and then read by the window that
        // reopen() brings up.
        QVERIFY(testfiles::writeFile(m_fixture->settingsFile(), "[Data]\nXPOS=600\nYPOS=600\nCOMBO0=echo newest\nCOMBO1=echo older\nCOMBO2=echo oldest\n"));
        m_fixture->reopen();
        QCOMPARE(form().Combo1->count(), 3);
        // A QComboBox by default makes the first item added to an empty list current. If that were
        // left so, the box would start with text in it and Down would skip the newest line.
        QCOMPARE(form().Combo1->currentIndex(), -1);
        QCOMPARE(form().Combo1->currentText(), QString());
        QTest::keyClick(form().Combo1, Qt::Key_Down);
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("echo newest"));
    }

    // A pasted line is run whole, or refused with a message when it is longer
    // than a line may be; it is never run cut.
    void pastedLine_data()
    {
        // The limit for running counts bytes, not characters: a letter takes one byte in UTF-8 and
        // a hiragana three, so 50,003 characters are refused while 131,071 letters still run.
        QTest::addColumn<int>("length");
        QTest::addColumn<QChar>("filler");
        QTest::addColumn<bool>("runs");
        QTest::newRow("40,000 characters") << 40000 << QChar(u'x') << true;
        QTest::newRow("100,000 characters") << 100000 << QChar(u'x') << true;
        QTest::newRow("131,071 letters: the longest line") << 131071 << QChar(u'x') << true;
        QTest::newRow("131,072 letters: fits the box, not the kernel") << 131072 << QChar(u'x') << false;
        QTest::newRow("50,003 hiragana: 150,009 bytes") << 50003 << QChar(0x3042) << false;
        QTest::newRow("200,000 characters, cut by the box") << 200000 << QChar(u'x') << false;
    }
    void pastedLine()
    {
        QFETCH(int, length);
        QFETCH(QChar, filler);
        QFETCH(bool, runs);
        const QString tail = QStringLiteral("; echo END-MARKER");
        // The shell's ":" command ignores its arguments and prints nothing, so only the marker at
        // the very end shows, and it shows only if the whole line was run. The 2 and the tail's 17
        // characters come off the filler, so line has exactly the length asked for: 40,000 takes
        // 39,981 fillers.
        const QString line = QStringLiteral(": ") + QString(length - 2 - tail.size(), filler) + tail;
        QGuiApplication::clipboard()->setText(line);
        QTest::keyClick(form().Combo1, Qt::Key_V, Qt::ControlModifier);
        // Read before Return, which empties the box. It is what the box accepted, perhaps less
        // than was pasted.
        const QString held = form().Combo1->currentText();
        QTest::keyClick(form().Combo1, Qt::Key_Return);
        m_fixture->waitForCommand();
        QCOMPARE(form().Combo1->currentText(), QString());
        // The box keeps at most kCommandBoxLength characters. In the last row the part it kept is
        // still too long to run, so the line is refused instead of being run without its end.
        QCOMPARE(held, line.left(console::kCommandBoxLength));
        if (runs) {
            QCOMPARE(form().Text2->text(), QStringLiteral("END-MARKER\n"));
            QCOMPARE(form().Combo1->itemText(0), line);
        } else {
            QCOMPARE(form().Text2->text(), console::TooLongLineMessage(held));
            // A refused line goes into the history as well, in the form the box held it, so it can
            // be picked again.
            QCOMPARE(form().Combo1->count(), 1);
            QCOMPARE(form().Combo1->itemText(0), held);
        }
    }

    void doubleClickInTheCommandBoxChangesNothing()
    {
        QTest::keyClicks(form().Combo1, QStringLiteral("typed"));
        // Sent to the line edit inside the combo box, the widget that a mouse over the text would
        // really hit. Text not yet entered must not reach the history either.
        QTest::mouseDClick(form().Combo1->lineEdit(), Qt::LeftButton);
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("typed"));
        QCOMPARE(form().Combo1->count(), 0);
    }

    void tabOrder()
    {
        // The box has the focus from the start, which lets a user type at once. The two Tabs then
        // show that box and pane are the only stops.
        QCOMPARE(QApplication::focusWidget(), form().Combo1);
        QTest::keyClick(form().Combo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form().Text2);
        QTest::keyClick(form().Text2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form().Combo1); // labels take no focus
    }

    void escapeEndsTheRunningCommand()
    {
        // Set before type(), which does not return while the command runs.
        QTimer::singleShot(300, [this] { QTest::keyClick(form().Combo1, Qt::Key_Escape); });
        QElapsedTimer clock;
        clock.start();
        type(QStringLiteral("echo started; sleep 100"));
        // The clock includes the 300 ms before the key, so about a second remains for ending a
        // command that would otherwise sleep for 100.
        QVERIFY2(clock.elapsed() < 1300, qPrintable(QString::number(clock.elapsed())));
        // What was printed before the end stays in the pane, and no further text is added to it.
        QCOMPARE(form().Text2->text(), QStringLiteral("started\n"));
        QCOMPARE(form().Combo1->currentText(), QString());
        type(QStringLiteral("echo next")); // the window takes the next line
        QCOMPARE(form().Text2->text(), QStringLiteral("next\n"));
    }

    void outputShowsWhileTheCommandRuns()
    {
        // What the pane shows while the command runs, looked at every 10 ms.
        QStringList seen;
        // Declared after seen, so it is destroyed first and no tick can reach a list that is gone.
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            const QString now = form().Text2->text();
            // Keeps only changes; otherwise a second of looking would add about a hundred equal
            // entries.
            if (seen.isEmpty() || seen.last() != now)
                seen << now;
        });
        look.start(10);
        type(QStringLiteral("echo first; sleep 1; echo second"));
        look.stop();
        // The end result alone would not show that output came in pieces. The one-second sleep
        // gives the 10 ms look ample time to catch the first line by itself.
        QVERIFY2(seen.contains(QStringLiteral("first\n")), qPrintable(seen.join(QLatin1Char('|'))));
        QCOMPARE(form().Text2->text(), QStringLiteral("first\nsecond\n"));
        // The followed output fits: all of it in view, the caret on its last line.
        QCOMPARE(form().Text2->caretPosition(), 13);
        QCOMPARE(form().Text2->firstVisibleLine(), 0);
    }

    // Output as a terminal shows it, quick or shown as it comes with its
    // sequences cut between reads.
    void outputReadsAsATerminalShowsIt_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // The carriage return goes back to the start of the line, and the longer second text
        // covers all of the first. The doubled percent signs are for printf, which prints one of
        // each pair.
        QTest::newRow("progress line") << QStringLiteral("printf 'progress 10%%\\rprogress 100%%\\n'")
                                       << QStringLiteral("progress 100%\n");
        QTest::newRow("colours") << QStringLiteral("printf '\\033[32mgreen\\033[0m and \\033[1mbold\\033[0m\\n'")
                                 << QStringLiteral("green and bold\n");
        QTest::newRow("grep --color=always") << QStringLiteral("echo foo bar | grep --color=always foo")
                                             << QStringLiteral("foo bar\n");
        // The pauses make the pieces arrive in separate reads. A style sequence is cut before its
        // final "m" and a title sequence before its closing \007, so the state of an unfinished
        // sequence must last from one read to the next. "step 2" then covers "step 1".
        QTest::newRow("cut between reads")
            << QStringLiteral("printf 'step 1\\r'; sleep 0.3; printf '\\033[1'; sleep 0.3; printf 'mstep 2\\033]0;t'; "
                              "sleep 0.3; printf '\\007\\033[0m\\n'")
            << QStringLiteral("step 2\n");
    }
    void outputReadsAsATerminalShowsIt()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        type(line);
        QCOMPARE(form().Text2->text(), shown);
        // The pane hands out its text in two forms, and both must be free of the sequences.
        QCOMPARE(form().Text2->utf8(), shown.toUtf8());
    }

    // While a command runs the box shows what is typed at once and the
    // window takes clicks; a line entered waits for the command's end, then
    // runs, and the box keeps what was typed after it.
    void keysTypedMeanwhileShowAndEnterWaits()
    {
        QStringList shownAtEnds;
        // The second command replaces the first one's output, so the pane is recorded at each end;
        // after type() only the last output could be seen. The wait in type() covers the queued
        // line too.
        connect(&form().commandRun(), &console::CommandRun::finished, this,
                [&] { shownAtEnds << form().Text2->text(); });
        QString boxAfterTyping;
        QString boxAfterEnter;
        bool menuOpened = false;
        bool stillRunning = false;
        // Fires about 100 ms into a sleep of 500, so all the typing below falls within the first
        // command.
        QTimer::singleShot(100, [&] {
            QTest::keyClicks(form().Combo1, QStringLiteral("echo two"));
            boxAfterTyping = form().Combo1->currentText();
            QTest::keyClick(form().Combo1, Qt::Key_Return);
            // Enter empties the box at once although the line has to wait, which leaves room for
            // typing the next one.
            boxAfterEnter = form().Combo1->currentText();
            QTest::keyClicks(form().Combo1, QStringLiteral("echo three"));
            menuOpened = menuOpensOn(form().Label1, Qt::RightButton);
            // Guards the timing: if the first command had already finished or printed, the values
            // above would say nothing about typing during a run.
            stillRunning = form().commandRun().isRunning() && form().Text2->text().isEmpty();
        });
        type(QStringLiteral("sleep 0.5; echo one"));
        QCOMPARE(boxAfterTyping, QStringLiteral("echo two"));
        QCOMPARE(boxAfterEnter, QString());
        QVERIFY(menuOpened);
        QVERIFY(stillRunning);
        QCOMPARE(shownAtEnds, (QStringList{QStringLiteral("one\n"), QStringLiteral("two\n")}));
        // The line that waited was entered later and so stands above the one that was running.
        // "echo three" was never entered and is only in the box.
        QCOMPARE(form().Combo1->itemText(0), QStringLiteral("echo two"));
        QCOMPARE(form().Combo1->itemText(1), QStringLiteral("sleep 0.5; echo one"));
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("echo three"));
    }

    void closeDuringACommandWaitsForIt()
    {
        // The close is refused for now: the window stays and no end is counted. The command then
        // prints its full output, and only after that does the close take effect.
        QTimer::singleShot(100, [this] {
            form().close();
            QVERIFY(form().isVisible());
            QCOMPARE(m_ends, 0);
        });
        type(QStringLiteral("sleep 0.4; echo done"));
        QCOMPARE(form().Text2->text(), QStringLiteral("done\n"));
        QTRY_COMPARE(m_ends, 1);
    }

    // The notice that the window waits for the command is read whole in the
    // directory label at the window's designed width.
    void closingNoticeFitsTheLabel()
    {
        // 5055 twips are 337 pixels at 15 to a pixel.
        const int designed = forms::TwipsToPixelsX(5055);
        // A precondition for the measurement: in a wider label the notice might fit although it
        // would not at the designed width. The extra pixel allows for rounding.
        QVERIFY2(form().Label1->width() <= designed + 1, qPrintable(QString::number(form().Label1->width())));
        const QFontMetrics metrics(form().Label1->font());
        // Measured with the label's own font, since the width needed changes with it.
        const int needed = metrics.horizontalAdvance(windows::Form1::ClosingAfterCommandMessage());
        QVERIFY2(needed <= form().Label1->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(form().Label1->contentsRect().width())));
    }

    // The label says that the window waits; a second close ends the command
    // at once, and the window closes with one save.
    void secondCloseEndsTheCommand()
    {
        QString caption;
        QElapsedTimer sinceSecondClose;
        // The second timer is started from inside the first, so the event loop runs between the
        // two closes. Both write to the test's locals, which live on because type() is still
        // waiting.
        QTimer::singleShot(100, [&] {
            form().close();
            // Must be read between the two closes, while the command is still running and the
            // notice is up.
            caption = form().Label1->text();
            QVERIFY(form().isVisible());
            QTimer::singleShot(100, [&] {
                sinceSecondClose.start();
                form().close();
            });
        });
        type(QStringLiteral("sleep 100"));
        QCOMPARE(caption, windows::Form1::ClosingAfterCommandMessage());
        // Shows that the second close really took place; the elapsed time of a clock never started
        // would mean nothing.
        QVERIFY(sinceSecondClose.isValid());
        QVERIFY2(sinceSecondClose.elapsed() < 5000, qPrintable(QString::number(sinceSecondClose.elapsed())));
        QTRY_COMPARE(m_ends, 1);
        // The line ended early was already in the history and has to be in the file that closing
        // leaves behind.
        QVERIFY(testfiles::readFile(m_fixture->settingsFile()).contains("COMBO0=sleep 100"));
    }

    // Ctrl+Q is the close box: the notice, then the end of the command and
    // of the program. Keys and clicks while a command runs come as the window
    // system brings them, through the window.
    void ctrlQTwiceEndsTheCommandAndTheProgram()
    {
        QString caption;
        QElapsedTimer sinceSecond;
        QTimer::singleShot(100, [&] {
            // Sent to the native window, not to a widget, so that Qt works out the focus and the
            // shortcuts itself.
            QTest::keyClick(form().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            caption = form().Label1->text();
            // Checked here and not after type(), because by then the second key has brought the
            // count to 1.
            QCOMPARE(m_ends, 0);
            QTimer::singleShot(100, [&] {
                sinceSecond.start();
                QTest::keyClick(form().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            });
        });
        type(QStringLiteral("sleep 100"));
        QCOMPARE(caption, windows::Form1::ClosingAfterCommandMessage());
        QVERIFY(sinceSecond.isValid());
        QVERIFY2(sinceSecond.elapsed() < 5000, qPrintable(QString::number(sinceSecond.elapsed())));
        QTRY_COMPARE(m_ends, 1);
        QVERIFY(testfiles::readFile(m_fixture->settingsFile()).contains("COMBO0=sleep 100"));
    }

    // The pane's keys act while a command prints: Ctrl+F finds in the output
    // so far, Esc in the field closes it; a key typed in the box shows at
    // once, and Esc then ends the command.
    void findWhileACommandRuns()
    {
        bool fieldOpened = false;
        QString found;
        QString boxMeanwhile;
        QTimer::singleShot(100, [&] {
            // Find opens no field over an empty pane, so the output has to be there before Ctrl+F.
            QTRY_VERIFY(form().Text2->text().contains(QLatin1String("started")));
            QWindow *window = form().windowHandle();
            // Typed before Ctrl+F, while the box still has the focus. After it, letters go to the
            // find field.
            QTest::keyClick(window, Qt::Key_X);
            QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
            pane::PaneFindField *field = form().Text2->findField();
            fieldOpened = field && field->isVisible();
            // The steps below use field, which may be null here; the check after type() reports
            // the failure.
            if (!fieldOpened)
                return;
            // Types "tart", which occurs once inside "started", so the selection can only come
            // from the search.
            for (Qt::Key key : {Qt::Key_T, Qt::Key_A, Qt::Key_R, Qt::Key_T})
                QTest::keyClick(window, key);
            QTRY_VERIFY(form().Text2->hasSelection());
            found = form().Text2->selectedText();
            // The first Esc is used up by the find field. With the field closed, the second one
            // ends the command, so the order of the two and the checks between them matter.
            QTest::keyClick(window, Qt::Key_Escape);
            boxMeanwhile = form().Combo1->currentText();
            QVERIFY(!field->isVisible());
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QElapsedTimer clock;
        clock.start();
        type(QStringLiteral("echo started; sleep 100"));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(fieldOpened);
        QCOMPARE(found, QStringLiteral("tart"));
        QCOMPARE(boxMeanwhile, QStringLiteral("x"));
        QCOMPARE(form().Text2->text(), QStringLiteral("started\n"));
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("x"));
    }

    // Ctrl+C in the command box while a command runs: with nothing selected
    // there it ends the command as Esc does; with a selection it copies it
    // and the command runs on. The box holds what was typed meanwhile.
    void ctrlCInTheBoxWhileACommandRuns_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("nothing selected") << false;
        QTest::newRow("a selection") << true;
    }
    void ctrlCInTheBoxWhileACommandRuns()
    {
        QFETCH(bool, selected);
        // A known text, so that a clipboard left alone can be told from one that was written to.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QString copied;
        QTimer::singleShot(100, [&] {
            QTRY_VERIFY(form().Text2->text().startsWith(QLatin1String("started")));
            QWindow *window = form().windowHandle();
            QTest::keyClicks(form().Combo1, QStringLiteral("copy started here"));
            // Seven characters from position 5 of "copy started here" are "started".
            if (selected)
                form().Combo1->lineEdit()->setSelection(5, 7);
            QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            // A command that Ctrl+C left running is ended here.
            if (selected)
                QTest::keyClick(window, Qt::Key_Escape);
        });
        // Not ended, it would print a second line.
        type(QStringLiteral("echo started; sleep 3; echo finished"));
        // With nothing selected the key must end the command and leave the clipboard as it was.
        QCOMPARE(copied, selected ? QStringLiteral("started") : QStringLiteral("before"));
        QCOMPARE(form().Text2->text(), QStringLiteral("started\n"));
        // Both rows end with the status for an interrupted command, reached by Ctrl+C in one and
        // by Esc in the other.
        QCOMPARE(form().findChild<QLabel *>(QStringLiteral("exitStatus"))->text(), QStringLiteral("中断しました"));
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("copy started here"));
    }

    // Clicking in the pane, select-all, copying and scrolling act while a
    // command prints.
    void selectAndCopyWhileACommandRuns()
    {
        QString copied;
        bool focused = false;
        bool scrolled = false;
        QTimer::singleShot(100, [&] {
            // Waits for the last number, so that select-all covers the complete output.
            QTRY_VERIFY(form().Text2->text().endsWith(QLatin1String("\n100\n")));
            QWindow *window = form().windowHandle();
            // The click goes to the window, so the point in the pane's viewport has to be
            // expressed in the form's coordinates.
            const QPoint inPane = form().Text2->viewport()->mapTo(&form(), QPoint(3, 3));
            QTest::mouseClick(window, Qt::LeftButton, {}, inPane);
            focused = form().Text2->hasFocus();
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
            // A hundred lines do not fit the pane and the view follows the output, so the first
            // line is in view only if Ctrl+Home scrolled there.
            scrolled = form().Text2->firstVisibleLine() == 0;
            // Pressed with the focus in the pane: Esc ends the command from there as well, and
            // without it type() would wait out the sleep.
            QTest::keyClick(window, Qt::Key_Escape);
        });
        type(QStringLiteral("seq 1 100; sleep 100"));
        QVERIFY(focused);
        // The start and the end are checked, which together show that the selection reached beyond
        // the visible lines.
        QCOMPARE(copied.left(4), QStringLiteral("1\n2\n"));
        QVERIFY(copied.endsWith(QStringLiteral("100\n")));
        QVERIFY(scrolled);
    }

    void closeWhileADialogIsOpenRaisesTheDialog()
    {
        bool dialogStayed = false;
        bool windowStayed = false;
        // Set up before F1 is pressed, since a modal dialog can keep keyClick() from returning
        // until it is closed.
        WhenModalOpens([&](QWidget *modal) {
            form().close();
            // Gives anything the close request may have queued the chance to act before the state
            // is read.
            QCoreApplication::processEvents();
            dialogStayed = modal->isVisible() && QApplication::activeModalWidget() == modal;
            windowStayed = form().isVisible() && m_ends == 0;
            // Closes the dialog so that the key press above can return.
            modal->close();
        });
        QTest::keyClick(form().Combo1, Qt::Key_F1);
        QVERIFY(dialogStayed);
        QVERIFY(windowStayed);
        // Asked again once the dialog is gone: the refused close must not be carried out
        // afterwards.
        QCOMPARE(m_ends, 0);
    }

    // The end of a session does not wait for an open dialog.
    void endOfTheSessionClosesOverADialog()
    {
        WhenModalOpens([&](QWidget *) { form().EndSession(); });
        QTest::keyClick(form().Combo1, Qt::Key_F1);
        QVERIFY(m_ends > 0); // the program ends at the first; the test's stand-in goes on
        // The window's position is in the file, so this way of ending saves the settings too.
        QVERIFY(testfiles::readFile(m_fixture->settingsFile()).contains("XPOS="));
    }

    // A cd line with more commands runs in the pane, quick or running on,
    // and the label follows the directory the interpreter ended in.
    void cdLineWithCommandsFollowsTheInterpreter_data()
    {
        QTest::addColumn<QString>("line");
        // One row ends quickly and the other runs on for half a second, because the directory has
        // to be followed in both cases.
        QTest::newRow("quick") << "cd sub && pwd";
        QTest::newRow("running on") << "cd sub; sleep 0.5; pwd";
    }
    void cdLineWithCommandsFollowsTheInterpreter()
    {
        QFETCH(QString, line);
        const QString sub = QDir(m_fixture->workFolder()).filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkpath(sub));
        type(line);
        QCOMPARE(form().Text2->text(), sub + QLatin1Char('\n'));
        QCOMPARE(form().Label1->text(), sub);
        // A child process that changes directory does not move its parent. The label and this
        // process's own directory therefore match only if the place where the interpreter ended
        // was carried back.
        QCOMPARE(platform::CurrentDirectory(), sub);
        QCOMPARE(form().Combo1->itemText(0), line);
    }

    void firstStartCentresAndLaterStartRestores()
    {
        // No settings file: centred on the whole screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // A window sits on whole pixels, but centring 337 pixels in a screen of even width leaves
        // half a pixel over. The expected edge is therefore rounded to a multiple of 15 twips:
        // 3472.5 is 231.5 pixels and becomes 232, or 3480 twips.
        const auto onPixels = [](float twips) { return std::round(twips / 15.f) * 15.f; };
        QCOMPARE(form().Left(), onPixels(settings::CentredEdge(screen.width() * 15.f, 337 * 15.f)));
        QCOMPARE(form().Top(), onPixels(settings::CentredEdge(screen.height() * 15.f, 249 * 15.f)));

        const QString sub = QDir(m_fixture->workFolder()).filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkpath(sub));
        type(QStringLiteral("cd sub"));
        type(QStringLiteral("echo x"));
        form().move(45, 30);
        form().close();
        // With no command running the close takes effect at once, so the count is compared without
        // retrying.
        QCOMPARE(m_ends, 1);
        // The old window has to be gone, its settings written, before the next one reads them.
        QTRY_VERIFY(!m_fixture->isOpen());

        m_fixture->reopen();
        // Positions are kept in twips: 45 x 15 = 675 and 30 x 15 = 450.
        QCOMPARE(form().Left(), 675.f);
        QCOMPARE(form().Top(), 450.f);
        QCOMPARE(form().Label1->text(), sub);
        QCOMPARE(platform::CurrentDirectory(), sub);
        QCOMPARE(form().Combo1->count(), 2);
        QCOMPARE(form().Combo1->itemText(0), QStringLiteral("echo x"));
        QCOMPARE(form().Combo1->itemText(1), QStringLiteral("cd sub"));
        QCOMPARE(form().Combo1->currentText(), QString());
        QCOMPARE(form().size(), QSize(337, 249));
    }

    void positionOffEveryScreenIsCentred()
    {
        // Both numbers are valid but far off any screen, and the first is too large for a 32-bit
        // int. Only the position is given up; the history in the same file is still read.
        QVERIFY(testfiles::writeFile(m_fixture->settingsFile(), "[Data]\nXPOS=1e10\nYPOS=-1e9\nCOMBO0=ls\n"));
        m_fixture->reopen();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto onPixels = [](float twips) { return std::round(twips / 15.f) * 15.f; };
        QCOMPARE(form().Left(), onPixels(settings::CentredEdge(screen.width() * 15.f, 337 * 15.f)));
        QCOMPARE(form().Top(), onPixels(settings::CentredEdge(screen.height() * 15.f, 249 * 15.f)));
        QCOMPARE(form().Combo1->itemText(0), QStringLiteral("ls"));
    }

    // Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel zoom the pane's font in
    // steps of a point, wherever the focus is.
    void zoomKeys_data()
    {
        QTest::addColumn<QStringList>("input"); // "key:…" as QKeySequence text, "wheel:…" in eighths of a degree
        QTest::addColumn<bool>("inPane");
        QTest::addColumn<int>("step");
        QTest::newRow("Ctrl+plus") << QStringList{QStringLiteral("key:Ctrl++")} << false << 1;
        QTest::newRow("Ctrl+= twice") << QStringList{QStringLiteral("key:Ctrl+="), QStringLiteral("key:Ctrl+=")} << false << 2;
        QTest::newRow("Ctrl+minus in the pane") << QStringList{QStringLiteral("key:Ctrl+-")} << true << -1;
        QTest::newRow("Ctrl+0 after two steps") << QStringList{QStringLiteral("key:Ctrl++"), QStringLiteral("key:Ctrl++"), QStringLiteral("key:Ctrl+0")} << false << 0;
        QTest::newRow("Ctrl+wheel up a notch") << QStringList{QStringLiteral("wheel:120")} << true << 1;
        QTest::newRow("Ctrl+wheel down two notches") << QStringList{QStringLiteral("wheel:-240")} << true << -2;
        // A notch is 120 eighths of a degree. Two turns of 60, as finer wheels send them, must add
        // up to one step instead of being dropped or counted twice.
        QTest::newRow("half notches add up") << QStringList{QStringLiteral("wheel:60"), QStringLiteral("wheel:60")} << true << 1;
        // More key presses than there are steps in that direction, so the zoom has to stop at its
        // limit.
        QTest::newRow("no smaller than the smallest") << QStringList(20, QStringLiteral("key:Ctrl+-")) << false << pane::OutputPane::kSmallestZoom;
        QTest::newRow("no larger than the largest") << QStringList(40, QStringLiteral("key:Ctrl++")) << false << pane::OutputPane::kLargestZoom;
    }
    void zoomKeys()
    {
        QFETCH(QStringList, input);
        QFETCH(bool, inPane);
        QFETCH(int, step);
        // Read before any zooming, as the base for the size expected at the end.
        const qreal designed = form().Text2->font().pointSizeF();
        QWidget *target = inPane ? static_cast<QWidget *>(form().Text2) : form().Combo1;
        target->setFocus();
        for (const QString &item : input) {
            if (item.startsWith(QLatin1String("key:"))) {
                // Removes the four characters of "key:"; for the wheel below, six are removed, so
                // "wheel:-240" gives -240.
                QTest::keySequence(target, QKeySequence(item.mid(4)));
                continue;
            }
            // Wheel events go to the viewport, the part of a scroll area that lies under the
            // mouse, whichever widget has the focus.
            QWidget *viewport = form().Text2->viewport();
            const QPointF at = viewport->rect().center();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, item.mid(6).toInt()), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        QCOMPARE(form().Text2->zoomStep(), step);
        // One step is one point, so the size is the designed one plus the step, also at both
        // limits.
        QCOMPARE(form().Text2->font().pointSizeF(), designed + step);
        QCOMPARE(form().Text2->verticalScrollBar()->value(), 0);
    }

    // The window comes back at the size it was left at, its pane zoomed as
    // it was.
    void sizeAndZoomComeBack()
    {
        // resize() sets the size without the frame, so the frame is taken off to make the outer
        // size come out at 700 by 500.
        const QSize frame = form().frameGeometry().size() - form().size();
        form().resize(QSize(700, 500) - frame);
        QTRY_COMPARE(form().frameGeometry().size(), QSize(700, 500));
        QTest::keySequence(form().Combo1, QKeySequence(QStringLiteral("Ctrl++")));
        QTest::keySequence(form().Combo1, QKeySequence(QStringLiteral("Ctrl++")));
        QCOMPARE(form().Text2->zoomStep(), 2);
        form().close();
        QTRY_VERIFY(!m_fixture->isOpen());
        const QByteArray saved = testfiles::readFile(m_fixture->settingsFile());
        // The outer size is saved in twips: 700 x 15 = 10500 and 500 x 15 = 7500. The zoom is
        // saved as its step, not as a font size.
        QVERIFY2(saved.contains("\nWIDTH=10500\nHEIGHT=7500\nPANEZOOM=2\n"), saved.constData());

        m_fixture->reopen();
        QTRY_COMPARE(form().frameGeometry().size(), QSize(700, 500));
        QCOMPARE(form().Text2->zoomStep(), 2);
        // The controls follow the size, as after any resize.
        QCOMPARE(form().Text2->width(), form().frameGeometry().width() - 8);
        // QRect::bottom() is the last row inside the rectangle, hence the height less 1.
        QCOMPARE(form().Text2->geometry().bottom(), form().height() - 1);
    }

    // A window closed maximised comes back at the size it had before.
    void maximisedWindowKeepsItsNormalSize()
    {
        const QSize frame = form().frameGeometry().size() - form().size();
        // This is the size the window must remember; the maximised one is only passing.
        form().resize(QSize(600, 400) - frame);
        QTRY_COMPARE(form().frameGeometry().size(), QSize(600, 400));
        form().showMaximized();
        // Waits until the window has really grown, or the close could come before the maximising
        // and prove nothing.
        QTRY_VERIFY(form().frameGeometry().width() > 600);
        form().close();
        QTRY_VERIFY(!m_fixture->isOpen());
        m_fixture->reopen();
        QTRY_COMPARE(form().frameGeometry().size(), QSize(600, 400));
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included because
// a Q_OBJECT class declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
