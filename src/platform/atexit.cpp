#include "platform/atexit.h"

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct Registry
{
    std::mutex mutex;
    std::list<std::function<void()>> work; // newest first
    bool ran = false;
};

void runAll();

// Made before the handler is registered, and never destroyed, so it is
// still there when the handler runs.
Registry &registry()
{
    static Registry *const instance = [] {
        auto *made = new Registry;
        std::atexit(runAll);
        return made;
    }();
    return *instance;
}

void runAll()
{
    Registry &r = registry();
    std::list<std::function<void()>> work;
    {
        const std::lock_guard lock(r.mutex);
        work.swap(r.work);
        r.ran = true;
    }
    for (const std::function<void()> &each : work)
        each();
}

} // namespace

AtExit::AtExit(std::function<void()> work)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.work.push_front(std::move(work));
    m_entry = r.work.begin();
}

AtExit::~AtExit()
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    // Once the handler has run, the entry is no longer in the list.
    if (!r.ran)
        r.work.erase(m_entry);
}

} // namespace platform
