/*
 * Takes stock of processes, descriptors and memory, mostly by reading /proc afresh at each call,
 * so nothing is cached between calls. The process lists come from allProcesses, with readStat
 * parsing each pid for the callers to filter. Results are snapshots: a process that goes between
 * listing and reading is passed over.
 */
#include "processcensus.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace census {

namespace {

// Fields of /proc/PID/stat after the command name, which may hold blanks
// and parentheses: state, ppid, pgrp, session, ...
struct Stat
{
    QString command;
    char state = '?';
    pid_t parent = 0;
    pid_t session = 0;
};

bool readStat(pid_t pid, Stat &stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const qsizetype open = text.indexOf('(');
    // The last parenthesis ends the name, as the name may hold some itself: "12 (a) b) S 1 7 9"
    // gives command "a) b", state S, parent 1 and session 9.
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    stat.command = QString::fromUtf8(text.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 4)
        return false;
    stat.state = fields[0].isEmpty() ? '?' : fields[0][0];
    stat.parent = pid_t(fields[1].toInt());
    stat.session = pid_t(fields[3].toInt());
    return true;
}

QList<pid_t> allProcesses()
{
    QList<pid_t> pids;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int pid = name.toInt(&isNumber);
        if (isNumber)
            pids.append(pid_t(pid));
    }
    return pids;
}

} // namespace

QStringList openDescriptors()
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        // The descriptor that read the folder is closed by now and has no target.
        const QString target = QFile::symLinkTarget(fds.filePath(name));
        if (!target.isEmpty())
            targets.append(name + QStringLiteral(" -> ") + target);
    }
    return targets;
}

QList<pid_t> children()
{
    QList<pid_t> found;
    const pid_t self = ::getpid();
    for (pid_t pid : allProcesses()) {
        Stat stat;
        if (readStat(pid, stat) && stat.parent == self)
            found.append(pid);
    }
    return found;
}

bool hasNoChildToReap()
{
    int status = 0;
    // With children still running waitpid returns 0, and with an ended one its pid, so only ECHILD
    // means none. An ended child found here is reaped by the call.
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

QList<pid_t> processesInSession(pid_t sid, const QString &command)
{
    QList<pid_t> found;
    for (pid_t pid : allProcesses()) {
        Stat stat;
        // The kernel cuts the name in stat to 15 characters, so a longer command never matches.
        if (readStat(pid, stat) && stat.session == sid && stat.command == command && stat.state != 'Z')
            found.append(pid);
    }
    return found;
}

bool hasEnded(pid_t pid)
{
    Stat stat;
    // A stat file that can't be read counts as a process that is gone.
    return !readStat(pid, stat) || stat.state == 'Z' || stat.state == 'X';
}

bool endsWithin(pid_t pid, int milliseconds)
{
    // Each turn sleeps about 1 ms, so waited roughly counts milliseconds; with 0 the pid is
    // checked once.
    for (int waited = 0; !hasEnded(pid); waited += 1) {
        if (waited >= milliseconds)
            return false;
        ::usleep(1000);
    }
    return true;
}

qint64 residentBytes()
{
    ::malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value is in kB: "VmRSS: 1234 kB" gives 1234 * 1024 = 1263616 bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace census
