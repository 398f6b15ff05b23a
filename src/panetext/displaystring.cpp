/*
 * Decodes the bytes with textString and then swaps controls for symbols in place, one UTF-16 unit
 * for one, so the string's length stays the same.
 */
#include "panetext/displaystring.h"

#include "panetext/textstring.h"

namespace panetext {

namespace {

constexpr char16_t kControlPictures = 0x2400; // U+2400 SYMBOL FOR NULL onwards
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kOtherControlPicture = 0x2426; // C1 controls have no symbols of their own

// Expects a control character: ESC, 0x1B, gives U+241B, and what passes both tests is taken as
// 0x80 to 0x9F.
char16_t placeholderFor(char16_t c)
{
    if (c < 0x20)
        return char16_t(kControlPictures + c);
    if (c == 0x7F)
        return kDeletePicture;
    return kOtherControlPicture;
}

} // namespace

QString displayString(const char *utf8, qsizetype size)
{
    QString shown = textString(utf8, size);
    QChar *chars = shown.data();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = chars[i].unicode();
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        if (control && c != u'\t')
            chars[i] = QChar(placeholderFor(c));
    }
    return shown;
}

} // namespace panetext
