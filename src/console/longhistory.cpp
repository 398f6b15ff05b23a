#include "console/longhistory.h"

#include "platform/filereplace.h"
#include "platform/ownpath.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <optional>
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

// The lines of the file: none when it is missing; nothing when it is not the
// user's own regular file or cannot be read whole.
std::optional<QStringList> readLines(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::lstat(encoded.constData(), &status) != 0)
        return errno == ENOENT ? std::optional<QStringList>(QStringList()) : std::nullopt;
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return std::nullopt;
    const std::optional<QByteArray> content = platform::ReadRegularFile(path, kLargestHistoryFile);
    if (!content)
        return std::nullopt;
    QStringList lines;
    for (QByteArray &line : content->split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

// line as the newest of lines, an older equal one gone.
void putNewest(QStringList &lines, const QString &line)
{
    lines.removeOne(line);
    lines.append(line);
}

// The newest distinct lines of lines, as many as the history keeps, oldest
// first. One pass from the newest end, so a long damaged file costs no more
// than reading it.
QStringList distinctNewest(const QStringList &lines)
{
    QSet<QString> seen;
    QStringList newestFirst;
    for (auto line = lines.crbegin(); line != lines.crend() && newestFirst.size() < kLongHistoryCapacity; ++line) {
        if (!seen.contains(*line)) {
            seen.insert(*line);
            newestFirst.append(*line);
        }
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

QByteArray fileContent(const QStringList &lines)
{
    QByteArray content;
    for (const QString &line : lines)
        content += line.toUtf8() + '\n';
    return content;
}

} // namespace

QString LongHistory::DefaultPath()
{
    return dataHome() + QStringLiteral("/quorvel/history");
}

LongHistory::LongHistory(QString path) : m_path(std::move(path)) {}

void LongHistory::load()
{
    m_lines.clear();
    if (platform::HazardOnPath(m_path))
        return;
    if (std::optional<QStringList> lines = readLines(m_path))
        m_lines = distinctNewest(*lines);
}

void LongHistory::add(QString line)
{
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    if (line.trimmed().isEmpty())
        return;
    putNewest(m_lines, line);
    if (m_lines.size() > kLongHistoryCapacity)
        m_lines.removeFirst();
    putNewest(m_added, line);
}

int LongHistory::save()
{
    // Checked before anything is made on the way and again after, so that
    // nothing another user put there in between is used.
    if (platform::HazardOnPath(m_path))
        return EPERM;
    makeFolders(QFileInfo(m_path).path());
    if (platform::HazardOnPath(m_path))
        return EPERM;
    std::optional<QStringList> lines = readLines(m_path);
    if (!lines)
        return EPERM;
    lines->append(m_added);
    m_lines = distinctNewest(*lines);
    return platform::ReplaceFileContent(m_path, fileContent(m_lines), kPrivateFileMode);
}

} // namespace console
