/*
 * Computes search keys by the general route, which textCharAt takes for bytes from 0x80 up.
 */
#include "panetext/findkey.h"

#include "codec/utf8.h"

#include <QChar>

namespace panetext::findkey {

char32_t keyOf(char32_t codePoint, Qt::CaseSensitivity sensitivity)
{
    // The symbol comes before the folding, so ESC and a typed U+241B share one key.
    const char32_t display = shown(codePoint);
    return sensitivity == Qt::CaseInsensitive ? QChar::toCaseFolded(display) : display;
}

TextChar multiByteCharAt(const char *data, qsizetype size, qsizetype offset, Qt::CaseSensitivity sensitivity)
{
    char32_t codePoint = 0;
    const int length = codec::utf8::decode(data + offset, data + size, &codePoint);
    return {keyOf(codePoint, sensitivity), length};
}

} // namespace panetext::findkey
