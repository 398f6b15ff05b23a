#pragma once

#include <QString>

namespace panetext {

// The characters a line shows: the text itself, with every control character
// except the tab drawn as a visible symbol of the same UTF-16 length, so an
// index into the shown string is an index into the text.
QString displayString(const char *utf8, qsizetype size);

} // namespace panetext
