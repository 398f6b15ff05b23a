#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// File modes bind every user but root. The tests that need them to bind, or
// need a second owner of files, use the unprivileged user "nobody".
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Makes the calling process the other user when it runs as root (a process
// that is not root stays itself: the modes bind it already). False when that
// failed. Async-signal-safe, for a child between fork and exec.
inline bool becomeOtherUser()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kOtherGroup) == 0 && ::setuid(kOtherUser) == 0;
}

// Runs check in a forked child that has become the other user. Returns the
// child's exit code, or kCannotRunAsOtherUser.
constexpr int kCannotRunAsOtherUser = 125;

inline int runAsOtherUser(const std::function<int()> &check)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return kCannotRunAsOtherUser;
    if (pid == 0) {
        if (!becomeOtherUser())
            ::_exit(kCannotRunAsOtherUser);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return kCannotRunAsOtherUser;
    return WEXITSTATUS(status);
}

// Starts /bin/sh -c script with the arguments as the other user, in a child
// of its own that runs beside the test until it is ended (kill, waitpid).
// Returns its pid, or -1. A plain fork: a QProcess starts its child through
// a vfork-like clone, which ThreadSanitizer takes for a fork of the whole
// test process, whose later threads it then refuses.
inline pid_t startShellAsOtherUser(const char *script, std::initializer_list<const char *> arguments)
{
    std::vector<const char *> argv{"/bin/sh", "-c", script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!becomeOtherUser())
            ::_exit(kCannotRunAsOtherUser);
        ::execv(argv[0], const_cast<char *const *>(argv.data()));
        ::_exit(127);
    }
    return pid;
}

// For QProcess::setChildProcessModifier: the child becomes the other user
// before it runs, or ends at once with kCannotRunAsOtherUser.
inline void becomeOtherUserOrExit()
{
    if (!becomeOtherUser())
        ::_exit(kCannotRunAsOtherUser);
}
