#include "platform/background.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

struct Pending
{
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
};

// Never destroyed: a thread may still finish while the process ends.
Pending &pending()
{
    static Pending *const instance = new Pending;
    return *instance;
}

void finished()
{
    Pending &p = pending();
    const std::lock_guard lock(p.mutex);
    if (--p.count == 0)
        p.done.notify_all();
}

} // namespace

void FreeInBackground(std::function<void()> work)
{
    Pending &p = pending();
    {
        const std::lock_guard lock(p.mutex);
        ++p.count;
    }
    // Held here too, so it is still there when no thread could be made.
    auto task = std::make_shared<std::function<void()>>(std::move(work));
    try {
        std::thread([task]() {
            (*task)();
            *task = nullptr; // what it holds goes on this thread too
            finished();
        }).detach();
        return;
    } catch (const std::system_error &) {
    }
    (*task)();
    *task = nullptr;
    finished();
}

void ReturnPages(const void *data, long long size)
{
    constexpr uintptr_t kPiece = uintptr_t(2) << 20;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    uintptr_t from = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + uintptr_t(size)) & ~(page - 1);
    while (from < end) {
        const uintptr_t to = std::min(end, from + kPiece);
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
        from = to;
    }
}

void WaitForBackgroundFreeing()
{
    Pending &p = pending();
    std::unique_lock lock(p.mutex);
    p.done.wait(lock, [&] { return p.count == 0; });
}

} // namespace platform
