#pragma once

class Form1;
class QTemporaryDir;

namespace bench {

// The real main window, shown and painted, as a portable copy in folder would
// open it there: its settings file and current directory are the folder, and
// its shutdown does not end the benchmark.
Form1 *openPrivateWindow(const QTemporaryDir &folder);

} // namespace bench
