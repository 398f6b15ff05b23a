#include "panetext/findkey.h"

#include <QChar>

namespace findkey {

char32_t keyOf(char32_t codePoint, Qt::CaseSensitivity sensitivity)
{
    const char32_t display = shown(codePoint);
    return sensitivity == Qt::CaseInsensitive ? QChar::toCaseFolded(display) : display;
}

TextChar multiByteCharAt(const char *data, qsizetype size, qsizetype offset, Qt::CaseSensitivity sensitivity)
{
    const auto lead = uchar(data[offset]);
    int length = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return {kNever, 1};
    }
    if (size - offset < length)
        return {kNever, 1};
    for (int i = 1; i < length; ++i) {
        const auto next = uchar(data[offset + i]);
        if ((next & 0xC0) != 0x80)
            return {kNever, 1};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {keyOf(codePoint, sensitivity), length};
}

} // namespace findkey
