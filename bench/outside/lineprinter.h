#pragma once

namespace bench {

// Prints "line 01", "line 02", ... as the line benchmark's command, paced as
// its settings file says: "COUNT GAP_MS STAMPS FIFO". With a gap of 0 it
// waits for a byte from FIFO before each line and before it ends, so that
// each state can be taken as a reference; otherwise it prints a line every
// GAP_MS and, once done, writes the monotonic time of each write to STAMPS.
int printLines(const char *settingsFile);

} // namespace bench
