#pragma once

#include <functional>

namespace platform {

// Work that only frees what a finished command held (the blocks of a large
// capture file, large buffers) and would hold up the window for tens of
// milliseconds: it runs on a short-lived thread of its own, or here at once
// when no thread can be had.
void FreeInBackground(std::function<void()> work);

// For such work: gives the memory pages of a large block back to the system
// a piece at a time, before the block is freed. Freeing a block of hundreds
// of megabytes at once holds the process's address space for tens of
// milliseconds, and the window's thread, which touches memory all the time,
// would wait for it; given back in pieces, it waits for none. The block's
// content is lost; it must be freed next.
void ReturnPages(const void *data, long long size);

// Waits until all such work has been done.
void WaitForBackgroundFreeing();

} // namespace platform
