#include "platform/background.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
    std::condition_variable work;
    std::deque<std::function<void()>> queue;
    int count = 0;
    pid_t worker = 0; // the process the worker thread runs in, else 0
};

// Never destroyed: the worker may still run while the process ends.
Pending &pending()
{
    static Pending *const instance = new Pending;
    return *instance;
}

void finished(Pending &p)
{
    const std::lock_guard lock(p.mutex);
    if (--p.count == 0)
        p.done.notify_all();
}

// The worker takes the work in order, for as long as the process lives.
[[noreturn]] void runWorker(Pending &p)
{
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(p.mutex);
            p.work.wait(lock, [&] { return !p.queue.empty(); });
            next = std::move(p.queue.front());
            p.queue.pop_front();
        }
        next();
        next = nullptr; // what it holds goes on this thread too
        finished(p);
    }
}

} // namespace

void FreeInBackground(std::function<void()> work)
{
    Pending &p = pending();
    const pid_t self = ::getpid();
    {
        std::unique_lock lock(p.mutex);
        ++p.count;
        // One lasting thread does it all, so no thread is made for each piece
        // of work while the window waits; a forked child makes its own.
        if (p.worker != self) {
            if (p.worker != 0) {
                // Forked: the parent's worker and its work are not here.
                p.queue.clear();
                p.count = 1;
            }
            try {
                std::thread([&p] { runWorker(p); }).detach();
                p.worker = self;
            } catch (const std::system_error &) {
            }
        }
        if (p.worker == self) {
            p.queue.push_back(std::move(work));
            lock.unlock();
            p.work.notify_one();
            return;
        }
    }
    // No thread could be had: the work is done here, now.
    work();
    work = nullptr;
    finished(p);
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
