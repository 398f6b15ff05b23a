#include "console/longhistory.h"

#include "platform/descriptor.h"
#include "platform/filereplace.h"
#include "platform/ownpath.h"
#include "platform/regularfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

QString dataHome()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

void makeFolders(const QString &folder)
{
    if (folder.isEmpty() || QFileInfo::exists(folder))
        return;
    makeFolders(QFileInfo(folder).path());
    ::mkdir(QFile::encodeName(folder).constData(), kPrivateFolderMode);
}

// The entries of the file: none when it is missing; nothing when it is not
// the user's own regular file or cannot be read whole.
std::optional<QList<HistoryEntry>> readEntries(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::lstat(encoded.constData(), &status) != 0)
        return errno == ENOENT ? std::optional<QList<HistoryEntry>>(QList<HistoryEntry>()) : std::nullopt;
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return std::nullopt;
    const std::optional<QByteArray> content = platform::ReadRegularFile(path, kLargestHistoryFile);
    if (!content)
        return std::nullopt;
    return ParseHistoryFile(*content);
}

// Gives the user's own file or folder at path the mode, where it has another;
// 0 or the errno. One of root's is left as it is.
int giveMode(const QString &path, mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::stat(encoded.constData(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    if (status.st_uid != ::geteuid() || (status.st_mode & 07777) == mode)
        return 0;
    return ::chmod(encoded.constData(), mode) == 0 ? 0 : errno;
}

// An exclusive lock on the user's own regular file at path, made when
// missing, held while the object lives. It is never the file that a save
// replaces, whose rename would leave the lock on a file nobody opens again.
class LockFile
{
public:
    explicit LockFile(const QString &path)
        : m_file(::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kPrivateFileMode))
    {
        struct stat status;
        if (m_file.get() < 0 || ::fstat(m_file.get(), &status) != 0) {
            m_error = errno;
            return;
        }
        if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
            m_error = EPERM;
            return;
        }
        while (::flock(m_file.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
    }

    // 0 while the lock is held.
    int error() const { return m_error; }

private:
    platform::Descriptor m_file;
    int m_error = 0;
};

QStringList linesOf(const QList<HistoryEntry> &entries)
{
    QStringList lines;
    lines.reserve(entries.size());
    for (const HistoryEntry &entry : entries)
        lines.append(entry.line);
    return lines;
}

// entry as the newest of entries, an older one of the same line gone.
void putNewest(QList<HistoryEntry> &entries, const HistoryEntry &entry)
{
    entries.removeIf([&](const HistoryEntry &old) { return old.line == entry.line; });
    entries.append(entry);
}

} // namespace

QString LongHistory::DefaultPath()
{
    return dataHome() + QStringLiteral("/quorvel/history");
}

LongHistory::LongHistory(QString path) : m_path(std::move(path)) {}

void LongHistory::load()
{
    m_entries.clear();
    m_lines.clear();
    if (platform::HazardOnPath(m_path))
        return;
    if (std::optional<QList<HistoryEntry>> entries = readEntries(m_path)) {
        m_entries = NewestThatFit(*entries, kLongHistoryCapacity, kLargestHistoryFile);
        m_lines = linesOf(m_entries);
        for (const HistoryEntry &entry : *entries)
            m_newestTime = std::max(m_newestTime, entry.time);
    }
}

qint64 LongHistory::nextTime()
{
    // One clock for every history of the process, so that lines entered in
    // the same millisecond still keep their order.
    static qint64 lastGiven = 0;
    lastGiven = std::max({QDateTime::currentMSecsSinceEpoch(), lastGiven + 1, m_newestTime + 1});
    return lastGiven;
}

void LongHistory::add(QString line)
{
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    if (line.trimmed().isEmpty())
        return;
    const HistoryEntry entry{line, nextTime(), true};
    putNewest(m_entries, entry);
    if (m_entries.size() > kLongHistoryCapacity)
        m_entries.removeFirst();
    m_lines = linesOf(m_entries);
    putNewest(m_added, entry);
}

int LongHistory::save()
{
    // Checked before anything is made on the way and again after, so that
    // nothing another user put there in between is used.
    if (platform::HazardOnPath(m_path))
        return EPERM;
    const QString folder = QFileInfo(m_path).path();
    makeFolders(folder);
    if (platform::HazardOnPath(m_path))
        return EPERM;
    const LockFile lock(m_path + QStringLiteral(".lock"));
    if (lock.error())
        return lock.error();
    if (const int error = giveMode(folder, kPrivateFolderMode))
        return error;
    const std::optional<QList<HistoryEntry>> entries = readEntries(m_path);
    if (!entries)
        return EPERM;
    // Private before the new lines are in it.
    if (const int error = giveMode(m_path, kPrivateFileMode))
        return error;
    m_entries = NewestThatFit(MergedByTime(*entries, m_added), kLongHistoryCapacity, kLargestHistoryFile);
    m_lines = linesOf(m_entries);
    for (const HistoryEntry &entry : m_entries)
        m_newestTime = std::max(m_newestTime, entry.time);
    return platform::ReplaceFileContent(m_path, HistoryFileContent(m_entries), kPrivateFileMode);
}

} // namespace console
