#pragma once

#include <QByteArray>

namespace bench {

// The least work a captured command needs, written by hand: create the file
// exclusively, posix_spawn "/bin/sh -c LINE>>FILE 2<&1" in a session of its
// own with /dev/null as input and the file as output, wait, read the whole
// file, unlink it. The benchmarks compare the program's road against this.
QByteArray floorCapture(const QByteArray &line);

} // namespace bench
