// Writes quorvel.png from quorvel.xpm as a palette image in the classic
// 16 colours plus transparency, the form the desktop installs.
#include <QColor>
#include <QImage>
#include <QList>

#include <cstdio>

namespace {

// A colour's position here is the index its pixels get in the written image.
QList<QRgb> classicPalette()
{
    return {qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
            qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
            qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
            qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF)};
}

} // namespace

// Exit status 2 means a wrong argument count; 1 an unreadable source, a colour outside the palette
// or a failed save.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeiconpng quorvel.xpm quorvel.png\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull())
        return 1;
    // Gives each pixel its own alpha bits, whatever format the reader chose, for the test in the
    // loop.
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> palette = classicPalette();
    // The colours take indexes 0 to 15, so the entry appended next is number 16.
    const int transparent = int(palette.size());
    palette.append(qRgba(0, 0, 0, 0));

    QImage indexed(argb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            // A fully transparent pixel takes entry 16 whatever its colour bits. Others are made
            // opaque before the search, because qRgb entries have alpha 0xff: 0xffff0000 is found
            // at 9, and a colour that is absent gives -1.
            const int index = qAlpha(pixel) == 0 ? transparent : int(palette.indexOf(pixel | 0xff000000u));
            if (index < 0) {
                std::fprintf(stderr, "colour outside the 16-colour palette at %d,%d\n", x, y);
                return 1;
            }
            indexed.setPixel(x, y, uint(index));
        }
    }
    return indexed.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
