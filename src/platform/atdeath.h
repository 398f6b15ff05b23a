#pragma once

#include <QByteArray>

#include <cstdint>
#include <sys/types.h>

namespace platform {

// Work that must be done when the process dies while the object holds it: a
// signal that cannot be caught (SIGKILL), a crash (SIGABRT, SIGSEGV), where
// nothing of the process runs any more. A watcher does it: a fresh copy of
// the program ("quorvel-watch" to ps), started with the first object, that is
// no child of the process and shares no memory with it. It holds a socket to
// the process and, when that closes, does the work still held, then ends. An
// object that lets its work go (or goes) tells the watcher before it returns,
// so the watcher never acts on a process group that may have been reaped
// meanwhile.
class AtDeath
{
public:
    // Starts the watcher unless one runs already, so that handing it the work
    // afterwards is a single message. When no watcher can be started (no
    // process can be made, no /proc), the object holds nothing and
    // watching() is false.
    AtDeath();
    ~AtDeath();
    AtDeath(const AtDeath &) = delete;
    AtDeath &operator=(const AtDeath &) = delete;

    bool watching() const { return m_id != 0; }

    // The work, at most one of these for an object: end the process group
    // (SIGTERM, then SIGKILL after the grace); or empty the file that fd is
    // open on, through the watcher's own copy of fd, and delete path if it
    // still names that file.
    void endGroup(pid_t group, int graceMilliseconds);
    void removeFile(int fd, const QByteArray &path);

    // Lets the work go: the watcher will not do it. Done by the destructor too.
    void release();

private:
    std::uint32_t m_id = 0;
};

// The watcher's process id once one runs for this process, else -1: for tests.
pid_t DeathWatcherForTesting();

} // namespace platform
