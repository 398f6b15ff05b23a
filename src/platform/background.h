#pragma once

#include <functional>

namespace platform {

// Work that only frees what a finished command held (the blocks of a large
// capture file, large buffers) and would hold up the window for tens of
// milliseconds: it runs on a short-lived thread of its own, or here at once
// when no thread can be had.
void FreeInBackground(std::function<void()> work);

// Waits until all such work has been done.
void WaitForBackgroundFreeing();

} // namespace platform
