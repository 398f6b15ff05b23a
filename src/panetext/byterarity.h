#pragma once

#include <QtGlobal>

namespace panetext {

// A rough weight of how often a byte turns up in command output, higher for
// more common bytes: picks the byte a search scans for.
int byteCommonness(uchar byte);

} // namespace panetext
