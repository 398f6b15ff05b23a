#pragma once

#include <QtGlobal>

namespace bench {

// Resident memory of this process now (VmRSS) and at its peak (VmHWM), in bytes.
qint64 residentBytes();
qint64 peakResidentBytes();

} // namespace bench
