#include "platform/atdeath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

enum Kind : std::uint32_t {
    kEndGroup = 1,
    kRemoveFile = 2,
    kRelease = 3,
    kHello = 4, // the watcher's first word, its process id in group
};

// The name and the argument of the copy of the program that watches.
constexpr char kWatcherName[] = "quorvel-watch";
constexpr char kWatcherMark[] = "--watch-the-process-on-descriptor-3";
// How long the watcher may take to start (a sanitizer build is slow).
constexpr int kWatcherStartMilliseconds = 10000;

struct Message
{
    std::uint32_t kind = 0;
    std::uint32_t id = 0;
    pid_t group = 0;
    int grace = 0;
    char path[PATH_MAX] = {};
};

// The watcher's side. It runs before main(), in a copy of the program that
// has set nothing up, so it calls nothing but system calls: no allocation, no
// lock, no Qt. Its table is static storage that the watched process never
// writes, so it costs no memory there. A kind of 0 is a free entry.
struct Work
{
    std::uint32_t kind;
    std::uint32_t id;
    pid_t group;
    int grace;
    int fd; // the watcher's copy of the file's descriptor, else -1
    char path[PATH_MAX];
};

constexpr int kMostWork = 64;
Work held[kMostWork];

constexpr int kWatcherSocket = 3;

void ignoreTerminalAndEndSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &action, nullptr);
    }
    // The watcher outlives whatever ends this process, unless it is SIGKILL.
    action.sa_handler = SIG_IGN;
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(signal, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

void sleepMilliseconds(int milliseconds)
{
    timespec interval{milliseconds / 1000, long(milliseconds % 1000) * 1000000};
    while (::nanosleep(&interval, &interval) != 0 && errno == EINTR) {
    }
}

qint64 nowMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool groupsGone()
{
    for (const Work &work : held) {
        if (work.kind == kEndGroup && !(::kill(-work.group, 0) != 0 && errno == ESRCH))
            return false;
    }
    return true;
}

void take(const Message &message, int fd)
{
    if (message.kind == kRelease) {
        for (Work &work : held) {
            if (work.kind != 0 && work.id == message.id) {
                if (work.fd >= 0)
                    ::close(work.fd);
                work = Work{};
            }
        }
        return;
    }
    for (Work &work : held) {
        if (work.kind == 0) {
            work.kind = message.kind;
            work.id = message.id;
            work.group = message.group;
            work.grace = message.grace;
            work.fd = fd;
            std::memcpy(work.path, message.path, sizeof work.path);
            work.path[sizeof work.path - 1] = '\0';
            return;
        }
    }
    if (fd >= 0) // no room: the work is not done
        ::close(fd);
}

// This process has gone without letting the work go: the groups end as a
// command ended early does, then the files are emptied and their names go.
[[noreturn]] void doWhatIsHeld()
{
    int grace = 0;
    for (const Work &work : held) {
        if (work.kind == kEndGroup) {
            ::kill(-work.group, SIGTERM);
            grace = std::max(grace, work.grace);
        }
    }
    const qint64 until = nowMilliseconds() + grace;
    while (!groupsGone() && nowMilliseconds() < until)
        sleepMilliseconds(5);
    for (const Work &work : held) {
        if (work.kind == kEndGroup)
            ::kill(-work.group, SIGKILL);
    }
    for (const Work &work : held) {
        if (work.kind != kRemoveFile)
            continue;
        [[maybe_unused]] const int emptied = ::ftruncate(work.fd, 0);
        struct stat open {};
        struct stat named {};
        if (work.path[0] != '\0' && ::fstat(work.fd, &open) == 0 && ::lstat(work.path, &named) == 0
            && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
            ::unlink(work.path);
        ::close(work.fd);
    }
    ::_exit(0);
}

[[noreturn]] void watch()
{
    ignoreTerminalAndEndSignals();
    // The copy that was started leaves at once, so the watcher is no child
    // of the process it watches and nothing there waits for it.
    const pid_t pid = ::fork();
    if (pid != 0)
        ::_exit(pid < 0 ? 1 : 0);
    ::setsid();
    // It holds no folder the user may want to unmount; the names it is
    // given are absolute.
    if (::chdir("/") != 0)
        ::_exit(1);
    ::prctl(PR_SET_NAME, kWatcherName);
    Message hello;
    hello.kind = kHello;
    hello.group = ::getpid();
    if (::send(kWatcherSocket, &hello, offsetof(Message, path) + 1, MSG_NOSIGNAL) < 0)
        ::_exit(1);
    for (;;) {
        Message message;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        iovec vector{&message, sizeof message};
        msghdr header{};
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(kWatcherSocket, &header, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            doWhatIsHeld();
        int fd = -1;
        for (cmsghdr *part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part)) {
            if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS)
                std::memcpy(&fd, CMSG_DATA(part), sizeof fd);
        }
        take(message, fd);
    }
}

// Runs before main() in every program that holds this file: the copy of the
// program started as the watcher watches, and never reaches main().
[[gnu::constructor]] void watchWhenStartedAsTheWatcher(int argc, char **argv, char **)
{
    if (argc == 2 && std::strcmp(argv[0], kWatcherName) == 0 && std::strcmp(argv[1], kWatcherMark) == 0)
        watch();
}

// This process's side.
struct Watcher
{
    std::mutex mutex;
    pid_t owner = 0; // the process the watcher watches; another after a fork
    int socket = -1;
    pid_t pid = -1;
    std::uint32_t lastId = 0;
};

// Never destroyed: objects may let their work go from inside exit().
Watcher &watcher()
{
    static Watcher *const instance = new Watcher;
    return *instance;
}

// Starts a fresh copy of this program as the watcher, so that it shares no
// memory with this process (a fork alone would keep a copy of every page
// this process writes later), and waits for its word that it watches.
bool start(Watcher &w)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kWatcherSocket);
    posix_spawn_file_actions_addclosefrom_np(&actions, kWatcherSocket + 1);
    const char *argv[] = {kWatcherName, kWatcherMark, nullptr};
    pid_t started = -1;
    const int error = ::posix_spawn(&started, "/proc/self/exe", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error == 0) {
        while (::waitpid(started, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    Message hello;
    pollfd answer{ends[0], POLLIN, 0};
    if (error != 0 || ::poll(&answer, 1, kWatcherStartMilliseconds) != 1
        || ::recv(ends[0], &hello, sizeof hello, 0) <= 0 || hello.kind != kHello) {
        ::close(ends[0]);
        return false;
    }
    w.socket = ends[0];
    w.pid = hello.group;
    return true;
}

void send(const Message &message, int fd)
{
    Watcher &w = watcher();
    const std::lock_guard lock(w.mutex);
    if (w.socket < 0 || w.owner != ::getpid())
        return;
    iovec vector{const_cast<Message *>(&message),
                 offsetof(Message, path) + std::min(std::strlen(message.path) + 1, sizeof message.path)};
    msghdr header{};
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr *part = CMSG_FIRSTHDR(&header);
        part->cmsg_level = SOL_SOCKET;
        part->cmsg_type = SCM_RIGHTS;
        part->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(part), &fd, sizeof fd);
    }
    while (::sendmsg(w.socket, &header, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

} // namespace

AtDeath::AtDeath()
{
    Watcher &w = watcher();
    const std::lock_guard lock(w.mutex);
    const pid_t self = ::getpid();
    if (w.owner != self) {
        // A child forked from the process: the watcher it reached is its
        // parent's, and this process needs one of its own.
        if (w.socket >= 0)
            ::close(w.socket);
        w.socket = -1;
        w.pid = -1;
        w.owner = self;
    }
    if (w.socket < 0 && !start(w))
        return;
    if (++w.lastId == 0)
        ++w.lastId;
    m_id = w.lastId;
}

AtDeath::~AtDeath()
{
    release();
}

void AtDeath::endGroup(pid_t group, int graceMilliseconds)
{
    if (m_id == 0)
        return;
    Message message;
    message.kind = kEndGroup;
    message.id = m_id;
    message.group = group;
    message.grace = graceMilliseconds;
    send(message, -1);
}

void AtDeath::removeFile(int fd, const QByteArray &path)
{
    if (m_id == 0 || path.size() >= PATH_MAX)
        return;
    Message message;
    message.kind = kRemoveFile;
    message.id = m_id;
    std::memcpy(message.path, path.constData(), size_t(path.size()));
    send(message, fd);
}

void AtDeath::release()
{
    if (m_id == 0)
        return;
    Message message;
    message.kind = kRelease;
    message.id = std::exchange(m_id, 0);
    send(message, -1);
}

pid_t DeathWatcherForTesting()
{
    Watcher &w = watcher();
    const std::lock_guard lock(w.mutex);
    return w.owner == ::getpid() ? w.pid : -1;
}

} // namespace platform
