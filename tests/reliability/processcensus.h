#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// What a process holds, read from /proc, for tests that check that nothing
// is left behind.
namespace census {

// The targets of this process's open descriptors (readlink of /proc/self/fd/N).
QStringList openDescriptors();

// Processes whose parent is this process, zombies included.
QList<pid_t> children();

// True when waitpid(-1, WNOHANG) reports that this process has no child at all.
bool hasNoChildToReap();

// Processes named command (the comm of /proc/PID/stat) in the session sid.
QList<pid_t> processesInSession(pid_t sid, const QString &command);

// True when pid no longer runs: gone, or a zombie waiting for its reaper.
bool hasEnded(pid_t pid);
// Waits up to milliseconds for hasEnded(pid); a signalled process takes a
// moment to go after kill() has returned.
bool endsWithin(pid_t pid, int milliseconds);

// Resident memory of this process (VmRSS), in bytes, after handing freed
// heap pages back to the system so that only what is kept counts.
qint64 residentBytes();

} // namespace census
