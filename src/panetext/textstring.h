#pragma once

#include <QString>

#include <cstring>

namespace panetext {

// The UTF-16 string of valid UTF-8 [utf8, utf8 + size), character for
// character. QString::fromUtf8 drops a byte-order mark at the start, but in
// the pane's text U+FEFF is a character like any other (a line may begin
// with one), and positions count it.
inline QString textString(const char *utf8, qsizetype size)
{
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    qsizetype marks = 0;
    while (size - marks * 3 >= 3 && std::memcmp(utf8 + marks * 3, kMark, 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(utf8, size);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(utf8 + marks * 3, size - marks * 3);
}

} // namespace panetext
