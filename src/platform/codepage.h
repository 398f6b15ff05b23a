#pragma once

#include <QByteArray>

namespace platform {

// The system code page is the locale's encoding, UTF-8 on Linux. Text read from
// a file goes through here: a leading byte-order mark is skipped and every byte
// sequence that is not valid UTF-8 becomes U+FFFD, so what comes out is always
// valid UTF-8. Valid input is returned without a copy.
QByteArray toValidUtf8(QByteArray bytes);

// True when bytes is well-formed UTF-8 (no overlongs, surrogates or values
// beyond U+10FFFF).
bool isValidUtf8(const char *data, qsizetype size);

} // namespace platform
