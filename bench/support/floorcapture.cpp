/*
 * Runs one shell line and returns the bytes it wrote, by way of a temporary file. The file is
 * created first, written by the shell, and read only after the shell has exited, then unlinked.
 * Failing to create the file or to start the shell aborts the process, while a failed reopening
 * gives an empty result.
 */
#include "floorcapture.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

// The counter is raised before use: with TMPDIR unset or empty, the first call in process 812
// gives /tmp/floor812_1.tmp.
QByteArray freshPath()
{
    static unsigned counter = 0;
    const char *tmp = std::getenv("TMPDIR");
    QByteArray folder = tmp && *tmp ? QByteArray(tmp) : QByteArrayLiteral("/tmp");
    return folder + "/floor" + QByteArray::number(::getpid()) + '_' + QByteArray::number(++counter) + ".tmp";
}

QByteArray readWhole(int fd)
{
    struct stat st;
    QByteArray content;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        content.resize(st.st_size);
    qsizetype filled = 0;
    while (filled < content.size()) {
        const ssize_t n = ::read(fd, content.data() + filled, size_t(content.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += n;
    }
    // A read error or an early end leaves filled short of the size from fstat; the unread tail is
    // dropped.
    content.truncate(filled);
    return content;
}

} // namespace

QByteArray floorCapture(const QByteArray &line)
{
    const QByteArray path = freshPath();
    // The shell opens the file a second time through ">>", so both openings append; otherwise
    // their separate offsets would overwrite each other's output.
    const int out = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        std::abort();
    // In a line such as "a; b" the redirection covers only b; the output of a arrives through the
    // descriptors set up below.
    const QByteArray script = line + ">>" + path + " 2<&1";
    char sh[] = "/bin/sh";
    char dashC[] = "-c";
    char *argv[] = {sh, dashC, const_cast<char *>(script.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    if (::posix_spawn(&pid, sh, &actions, &attributes, argv, environ) != 0)
        std::abort();
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(out);

    const int in = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QByteArray content = in >= 0 ? readWhole(in) : QByteArray();
    if (in >= 0)
        ::close(in);
    ::unlink(path.constData());
    return content;
}

} // namespace bench
