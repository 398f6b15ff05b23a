#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The whole content of the regular file at path. Nothing when the path is
// missing or unreadable, names anything but a regular file (a FIFO, a device,
// a folder: opened without blocking, so none of them can hold the caller),
// holds more than limit bytes, or is too large to hold in memory.
std::optional<QByteArray> ReadRegularFile(const QString &path, qsizetype limit);

} // namespace platform
