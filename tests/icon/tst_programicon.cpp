/*
 * Checks the 32 by 32 program icon by its size and palette, against the installed PNG, and at
 * sample points given as table rows. The picture tests share one static helper that renders the
 * pixmap afresh as ARGB32, and no state passes between them, so they can run in any order.
 */
#include "icon/programicon.h"

#include <QImage>
#include <QList>
#include <QTest>

class TestProgramIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isThirtyTwoSquare();
    void usesOnlyTheClassicSixteenColours();
    void matchesItsSourcePicture();
    void showsTheDescribedPicture_data();
    void showsTheDescribedPicture();
    void iconOffersThePicture();

private:
    // QImage counts two images of different formats as unequal even when their pixels look alike,
    // so both sides of a comparison are brought to ARGB32.
    static QImage iconImage() { return icon::ProgramIconPixmap().toImage().convertToFormat(QImage::Format_ARGB32); }
};

void TestProgramIcon::isThirtyTwoSquare()
{
    QCOMPARE(icon::ProgramIconPixmap().size(), QSize(32, 32));
}

void TestProgramIcon::usesOnlyTheClassicSixteenColours()
{
    const QList<QRgb> classic = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                                 0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                                 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    const QImage image = iconImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The palette entries are all opaque, so a transparent pixel would match none of them
            // and is passed over.
            if (qAlpha(pixel) == 0)
                continue;
            if (!classic.contains(pixel))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    }
}

void TestProgramIcon::matchesItsSourcePicture()
{
    // The PNG the desktop installs is generated from the XPM the window
    // shows; a picture edited without regenerating shows here.
    const QImage installed(QStringLiteral(QUORVEL_ICON_PNG));
    // A file that cannot be loaded gives a null image; checking first tells that case from a real
    // difference in the picture.
    QVERIFY(!installed.isNull());
    QCOMPARE(installed.convertToFormat(QImage::Format_ARGB32), iconImage());
}

void TestProgramIcon::showsTheDescribedPicture_data()
{
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("blue title bar") << QPoint(10, 4) << QRgb(0xff0000ff);
    QTest::newRow("black console") << QPoint(10, 18) << QRgb(0xff000000);
    QTest::newRow("prompt letter A") << QPoint(4, 10) << QRgb(0xffffffff);
    QTest::newRow("prompt colon") << QPoint(7, 11) << QRgb(0xffffffff);
    QTest::newRow("page over the console") << QPoint(20, 20) << QRgb(0xffffffff);
    QTest::newRow("page past the console") << QPoint(20, 26) << QRgb(0xffffffff);
    QTest::newRow("outside the picture") << QPoint(31, 0) << QRgb(0x00000000);
}

void TestProgramIcon::showsTheDescribedPicture()
{
    QFETCH(QPoint, where);
    QFETCH(QRgb, colour);
    const QRgb pixel = iconImage().pixel(where);
    // A fully transparent pixel has no visible colour, so for the row at 31,0 only the alpha is
    // compared.
    if (qAlpha(colour) == 0)
        QCOMPARE(qAlpha(pixel), 0);
    else
        QCOMPARE(pixel, colour);
}

void TestProgramIcon::iconOffersThePicture()
{
    const QIcon programIcon = icon::ProgramIcon();
    QVERIFY(!programIcon.isNull());
    QCOMPARE(programIcon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), iconImage());
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
