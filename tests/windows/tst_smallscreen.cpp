#include "formfixture.h"
#include "testfiles.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#include <optional>

// The main window on a screen smaller than the window: 640 x 480 pixels at
// Xft.dpi 288, which Qt shows as 213 x 160 at three device pixels each, where
// the designed window of 337 x 249 (1011 x 747 device pixels) does not fit.
class TestSmallScreen : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;

    windows::Form1 &form() { return m_fixture->form(); }

    // The window's outer rectangle, once the frame is known.
    QRect outer() { return form().frameGeometry(); }

    void verifyWithinTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY2(area.contains(outer()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(outer().x()).arg(outer().y()).arg(outer().width()).arg(outer().height())));
        const QSizeF smallest = form().smallestSizeTwips();
        QVERIFY(form().Width() >= float(smallest.width()) && form().Height() >= float(smallest.height()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->geometry().size(), QSize(213, 160));
        QCOMPARE(screen->devicePixelRatio(), 3.0);
    }
    void init()
    {
        m_fixture.emplace();
        QVERIFY(m_fixture->isReady());
    }
    void cleanup() { m_fixture.reset(); }

    void firstStartOpensWithinTheScreen()
    {
        verifyWithinTheScreen();
        // What the close saves opens within the screen again.
        form().close();
        QTRY_VERIFY(!m_fixture->isOpen());
        m_fixture->reopen();
        verifyWithinTheScreen();
    }

    // The position the fault saved: the title bar above the screen.
    void savedPositionOffTheScreen()
    {
        QVERIFY(testfiles::writeFile(m_fixture->settingsFile(), "[Data]\nXPOS=-930\nYPOS=-660\nCOMBO0=ls\n"));
        m_fixture->reopen();
        verifyWithinTheScreen();
        QCOMPARE(form().Combo1->itemText(0), QStringLiteral("ls"));
        form().move(-300, -200);
        form().close();
        QTRY_VERIFY(!m_fixture->isOpen());
        // Saved where the title bar is on the screen: where the next start
        // opens it.
        const QString saved = QString::fromUtf8(testfiles::readFile(m_fixture->settingsFile()));
        const auto match = QRegularExpression(QStringLiteral("\nXPOS=(-?[0-9.]+)\nYPOS=(-?[0-9.]+)\n")).match(saved);
        QVERIFY2(match.hasMatch(), qPrintable(saved));
        const QRectF screen = QRectF(QGuiApplication::primaryScreen()->geometry());
        QVERIFY2(screen.contains(QPointF(match.captured(1).toDouble() / 15, match.captured(2).toDouble() / 15)), qPrintable(saved));
    }
};

int main(int argc, char *argv[])
{
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    screens.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 640, "height": 480,
                      "logicalDpi": 288, "logicalBaseDpi": 96}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    QApplication application(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
