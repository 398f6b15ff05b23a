#include "platform/background.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

void WaitForBackgroundFreeing()
{
    Pending &p = pending();
    std::unique_lock lock(p.mutex);
    p.done.wait(lock, [&] { return p.count == 0; });
}

} // namespace platform
