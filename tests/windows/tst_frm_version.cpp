/*
 * Checks the form frm_Version against its designed look and behaviour: window flags, geometry,
 * texts, fonts, icon, ways of closing and the painted rule. Tests of fixed properties take the
 * form from Get() and read or grab it directly. Tests that need focus, activation or a real close
 * go through showModalWhile, which blocks in the modal loop while a callback acts on the box and
 * records what it sees; the checks on those records follow after the loop. Positions are written
 * in twips and converted by expectedPixels, so they hold at whatever DPI the primary screen
 * reports.
 */
#include "forms/fonts.h"
#include "forms/forms.h"
#include "icon/programicon.h"
#include "version/project.h"
#include "windows/frm_version.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>

namespace {

double testDpiX()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

double testDpiY()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

// A twip is 1/1440 inch, so at 96 dpi 15 twips make a pixel and at 120 dpi 12 do. Each of the four
// values is rounded on its own: a height of 345 twips is 23 pixels at 96 dpi, and 28.75, so 29, at
// 120 dpi.
QRect expectedPixels(int left, int top, int width, int height)
{
    const auto x = [](int twips) { return int(std::lround(twips * testDpiX() / 1440.0)); };
    const auto y = [](int twips) { return int(std::lround(twips * testDpiY() / 1440.0)); };
    return QRect(x(left), y(top), x(width), y(height));
}

// Shows the about box as the menu does, runs step inside its modal loop once
// the box is active, then unloads whatever is still open, so that a failing
// check cannot hang the run.
void showModalWhile(const std::function<void(windows::frm_Version &)> &step)
{
    // A QPointer turns null when the box is destroyed, which may happen before the queued
    // callbacks below run.
    QPointer<windows::frm_Version> box = &windows::frm_Version::Get();
    // Queued before ShowModal because that call blocks; the callback first runs when the modal
    // loop handles events.
    QTimer::singleShot(0, [box, step] {
        if (box && QApplication::activeModalWidget() == box && QTest::qWaitForWindowActive(box))
            step(*box);
        // Queued again, so the unloading waits until this callback has returned to the event loop.
        // It is queued even if step was skipped.
        QTimer::singleShot(0, [box] { forms::Unload(box); });
    });
    forms::ShowModal(box);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix, and cleanup() runs after each row.
class TestFrmVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void isAFixedDialog();
    void clientAreaFollowsTheDpi();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void showsNameVersionAndNotice_data();
    void showsNameVersionAndNotice();
    void noticeFitsOnOneLine();
    void showsTheIconAtItsNaturalSize();
    void okIsTheFocusedDefaultButton();
    void waysOut_data();
    void waysOut();
    void opensCentredOnTheScreenEveryTime();
    void drawsAWhiteRuleOverADarkOne();
};

void TestFrmVersion::cleanup()
{
    forms::Unload(forms::FindForm(QStringLiteral("frm_Version")));
    // Deferred deletions normally wait for the event loop. Sending them here, for all receivers,
    // destroys released objects before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFrmVersion::isAFixedDialog()
{
    windows::frm_Version &box = windows::frm_Version::Get();
    QCOMPARE(box.Name(), QStringLiteral("frm_Version"));
    QCOMPARE(box.windowTitle(), QStringLiteral("バージョン情報"));
    QVERIFY(box.isWindow());
    QCOMPARE(box.parentWidget(), nullptr);
    QCOMPARE(box.windowType(), Qt::Dialog);
    const Qt::WindowFlags flags = box.windowFlags();
    // With CustomizeWindowHint the default title bar hints are off, so the title and the close
    // button have to be requested explicitly.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    // Equal minimum and maximum sizes keep the user from resizing the box.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.windowIcon().pixmap(32, 32).toImage(), icon::ProgramIconPixmap().toImage());
}

void TestFrmVersion::clientAreaFollowsTheDpi()
{
    windows::frm_Version &box = windows::frm_Version::Get();
    QCOMPARE(box.size(), expectedPixels(0, 0, 3945, 1125).size());
    // At 96 dpi, 3945 / 15 = 263 and 1125 / 15 = 75. Being literals, these numbers check
    // expectedPixels as well as the box.
    if (testDpiX() == 96 && testDpiY() == 96)
        QCOMPARE(box.size(), QSize(263, 75));
}

void TestFrmVersion::controlsStandWhereDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("Command1") << QStringLiteral("Command1") << QRect(3075, 120, 795, 345);
    QTest::newRow("Label3") << QStringLiteral("Label3") << QRect(840, 180, 1935, 285);
    QTest::newRow("Label2") << QStringLiteral("Label2") << QRect(1515, 525, 1515, 285);
    // The bottom edge is at 930 + 225 = 1155 twips, below the client height of 1125;
    // noticeFitsOnOneLine deals with that overlap.
    QTest::newRow("Label1") << QStringLiteral("Label1") << QRect(780, 930, 2775, 225);
}

void TestFrmVersion::controlsStandWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    auto *control = windows::frm_Version::Get().findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), expectedPixels(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestFrmVersion::showsNameVersionAndNotice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::newRow("Label3") << QStringLiteral("Label3") << QStringLiteral("Quorvel") << forms::ProductNameFont();
    QTest::newRow("Label2") << QStringLiteral("Label2") << QStringLiteral("Version " QUORVEL_VERSION) << forms::VersionFont();
    QFont latin = QApplication::font();
    // Only the family list is replaced; size and weight stay those of the application font, whose
    // own family is the last fallback.
    latin.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), latin.family()});
    // The null string marks a row whose text is not compared.
    QTest::newRow("Label1") << QStringLiteral("Label1") << QString() << latin;
}

void TestFrmVersion::showsNameVersionAndNotice()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QFont, font);
    auto *label = windows::frm_Version::Get().findChild<QLabel *>(name);
    QVERIFY(label);
    // isNull, not isEmpty: an expected text that is empty but not null would still be compared.
    if (!text.isNull())
        QCOMPARE(label->text(), text);
    QCOMPARE(label->font(), font);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(label->frameShape(), QFrame::NoFrame);
}

void TestFrmVersion::noticeFitsOnOneLine()
{
    windows::frm_Version &box = windows::frm_Version::Get();
    QLabel *notice = box.Label1;
    QVERIFY(!notice->text().trimmed().isEmpty());
    QVERIFY(!notice->text().contains(QLatin1Char('\n')));
    QVERIFY(!notice->wordWrap());
    QVERIFY2(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->width(),
             qPrintable(QString::number(notice->fontMetrics().horizontalAdvance(notice->text()))));
    // The label reaches past the bottom of the client area, so its drawn text
    // must end above that edge to be seen whole.
    const QImage drawn = notice->grab().toImage();
    const QColor background = notice->palette().color(QPalette::Window);
    int lowestInk = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // Rows are scanned downwards, so the last assignment leaves the lowest row with a
            // pixel that differs from the background.
            if (drawn.pixelColor(x, y) != background)
                lowestInk = y;
        }
    }
    // A blank label would leave -1 here and pass the next check unnoticed.
    QVERIFY(lowestInk >= 0);
    // At 96 dpi the label starts at row 62 and the box has rows 0 to 74, so ink may reach row 12
    // of the label at most.
    QVERIFY2(notice->y() + lowestInk < box.height(), qPrintable(QString::number(notice->y() + lowestInk)));
}

void TestFrmVersion::showsTheIconAtItsNaturalSize()
{
    const QLabel *image = windows::frm_Version::Get().Image1;
    QCOMPARE(image->objectName(), QStringLiteral("Image1"));
    // Only the corner is converted from twips, to (12, 14) at 96 dpi; the size stays 32 by 32
    // pixels at any DPI.
    QCOMPARE(image->geometry(), QRect(expectedPixels(180, 210, 0, 0).topLeft(), QSize(32, 32)));
    QVERIFY(!image->hasScaledContents());
    QCOMPARE(image->pixmap().toImage(), icon::ProgramIconPixmap().toImage());
}

void TestFrmVersion::okIsTheFocusedDefaultButton()
{
    QWidget *focusedOnOpen = nullptr;
    QWidget *focusedAfterTab = nullptr;
    showModalWhile([&](windows::frm_Version &box) {
        focusedOnOpen = QApplication::focusWidget();
        // Tab must lead back to the same button, which shows that no other control takes the
        // focus.
        QTest::keyClick(&box, Qt::Key_Tab);
        focusedAfterTab = QApplication::focusWidget();
    });
    // The box is gone by now; only the addresses are compared.
    QVERIFY(focusedOnOpen);
    QCOMPARE(focusedOnOpen->objectName(), QStringLiteral("Command1"));
    QCOMPARE(focusedAfterTab, focusedOnOpen);

    windows::frm_Version &box = windows::frm_Version::Get();
    QCOMPARE(box.Command1->text(), QStringLiteral("OK"));
    QVERIFY(box.Command1->isDefault());
    for (const QLabel *label : box.findChildren<QLabel *>())
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

enum class WayOut { Key, ClickOk, CloseBox };

void TestFrmVersion::waysOut_data()
{
    QTest::addColumn<WayOut>("way");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return") << WayOut::Key << int(Qt::Key_Return) << true;
    // Key_Enter is the keypad key, with a code different from Key_Return, so both need a row.
    QTest::newRow("Enter") << WayOut::Key << int(Qt::Key_Enter) << true;
    QTest::newRow("Esc") << WayOut::Key << int(Qt::Key_Escape) << true;
    // Here both flags in waysOut must end up true, and they can only be set so inside the
    // callback.
    QTest::newRow("a letter does nothing") << WayOut::Key << int(Qt::Key_A) << false;
    QTest::newRow("click OK") << WayOut::ClickOk << 0 << true;
    QTest::newRow("close box") << WayOut::CloseBox << 0 << true;
}

void TestFrmVersion::waysOut()
{
    QFETCH(WayOut, way);
    QFETCH(int, key);
    QFETCH(bool, closes);
    bool stillLoaded = false;
    bool stillShown = false;
    showModalWhile([&](windows::frm_Version &box) {
        switch (way) {
        case WayOut::Key:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            break;
        case WayOut::ClickOk:
            QTest::mouseClick(box.Command1, Qt::LeftButton);
            break;
        case WayOut::CloseBox:
            // Closes the native window instead of calling the widget's close(). The handle exists
            // because the box has been shown.
            box.windowHandle()->close();
            break;
        }
        // Read inside the callback, since showModalWhile unloads the box afterwards whichever way
        // was tried.
        stillLoaded = forms::FindForm(QStringLiteral("frm_Version")) == &box;
        stillShown = box.isVisible() && QApplication::activeModalWidget() == &box;
    });
    QCOMPARE(stillLoaded, !closes);
    QCOMPARE(stillShown, !closes);
}

void TestFrmVersion::opensCentredOnTheScreenEveryTime()
{
    // A main window elsewhere on the screen must not draw the box to itself.
    QWidget mainWindow;
    mainWindow.setGeometry(10, 10, 200, 150);
    mainWindow.show();

    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    QList<QRect> places;
    QList<QImage> looks;
    for (int opening = 0; opening < 2; ++opening) {
        showModalWhile([&](windows::frm_Version &box) {
            places.append(box.frameGeometry());
            looks.append(box.grab().toImage());
        });
    }
    // Guards the indexing below: a skipped callback would leave the lists short.
    QCOMPARE(places.size(), 2);
    // QRect::center() rounds to whole pixels, so one pixel of difference is allowed, in one
    // direction only: (1, 1) gives 2 and fails.
    QVERIFY2((places[0].center() - screenCentre).manhattanLength() <= 1,
             qPrintable(QStringLiteral("box centre %1,%2").arg(places[0].center().x()).arg(places[0].center().y())));
    QCOMPARE(places[1], places[0]);
    QCOMPARE(looks[1], looks[0]);
}

void TestFrmVersion::drawsAWhiteRuleOverADarkOne()
{
    windows::frm_Version &box = windows::frm_Version::Get();
    // grab() paints the widget into a pixmap without the box having to be on screen.
    const QImage look = box.grab().toImage();
    const QColor background = box.palette().color(QPalette::Window);
    const QColor dark = box.palette().color(QPalette::WindowText);
    // 870 twips is row 58 at 96 dpi, so row 57 must be background, 58 white and 59 dark.
    const int white = expectedPixels(0, 870, 0, 0).y();
    // The rule runs across the whole box, under no control.
    for (const int x : {0, box.width() / 2, box.width() - 1}) {
        QCOMPARE(look.pixelColor(x, white - 1), background);
        QCOMPARE(look.pixelColor(x, white), QColor(Qt::white));
        QCOMPARE(look.pixelColor(x, white + 1), dark);
    }
}

// Creates the QApplication before the tests run; the screen, font and widget calls above depend on
// it.
QTEST_MAIN(TestFrmVersion)
#include "tst_frm_version.moc"
