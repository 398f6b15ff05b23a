#pragma once

#include <QtGlobal>

namespace panetext {

// The offset of the first byte that a terminal reads as more than a
// character or a line break: ESC, BS, or a CR that no LF follows (a CR at
// the end counts, as its LF may come next); size when there is none.
// Output that has none goes to the text as it is.
qsizetype firstControl(const char *data, qsizetype size);

} // namespace panetext
