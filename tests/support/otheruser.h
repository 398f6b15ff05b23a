#pragma once

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// File modes bind every user but root. Runs check in a forked child that, when
// the tests run as root, first becomes the unprivileged user "nobody", so the
// modes hold there too. Returns the child's exit code, or kCannotRunAsOtherUser.
constexpr int kCannotRunAsOtherUser = 125;

inline int runAsOtherUser(const std::function<int()> &check)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return kCannotRunAsOtherUser;
    if (pid == 0) {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(kCannotRunAsOtherUser);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return kCannotRunAsOtherUser;
    return WEXITSTATUS(status);
}

// For QProcess::setChildProcessModifier: as root, the child becomes "nobody"
// before it runs, or ends at once with kCannotRunAsOtherUser.
inline void becomeOtherUser()
{
    constexpr uid_t nobody = 65534;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        ::_exit(kCannotRunAsOtherUser);
}
