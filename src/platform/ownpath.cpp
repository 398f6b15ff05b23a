#include "platform/ownpath.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

bool trustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

// Empty when the user has no entry or the look-up fails; isOwnGroup then rejects a group that
// lists any named member.
QByteArray userName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // pw_name points into buffer, so the name is copied into the returned array before buffer
    // goes.
    return found->pw_name;
}

// The user's private group: the effective group, naming no other member.
bool isOwnGroup(gid_t gid)
{
    if (gid != ::getegid())
        return false;
    std::vector<char> buffer(65536);
    group entry{};
    group *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    const QByteArray self = userName();
    for (char **member = found->gr_mem; *member; ++member) {
        if (self != *member)
            return false;
    }
    return true;
}

bool openToOthers(const struct stat &status)
{
    // The exception is for folders: mode 1777 passes here, while a folder with 0777 or a file with
    // 0666 is reported below.
    if (S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX))
        return false;
    if (status.st_mode & S_IWOTH)
        return true;
    // Mode 0775 therefore passes for the user's own group and fails for another.
    return (status.st_mode & S_IWGRP) && !isOwnGroup(status.st_gid);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString parentOf(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a", while "/a" and "/" both give "/", so ".." at the root stays there as in
    // the kernel.
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

struct Walk
{
    int links = 0;
    std::optional<PathHazard> hazard;
};

// Walks path from start (a folder already found safe, without links),
// following links. Returns the path reached, links resolved; on a hazard,
// walk.hazard says what it is.
QString walkFrom(QString reached, const QString &path, Walk &walk)
{
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // Cutting off the last name is right because reached holds no links: if /a/l led to
            // /b/c, then /a/l/.. is /b.
            reached = parentOf(reached);
            continue;
        }
        const QString next = joined(reached, name);
        struct stat status;
        if (::lstat(QFile::encodeName(next).constData(), &status) != 0) {
            if (errno == ENOENT)
                return next; // the rest is made by the user
            walk.hazard = PathHazard{PathHazard::Unexamined, next};
            return next;
        }
        if (S_ISLNK(status.st_mode)) {
            // A link is judged by its owner alone. Linux shows links with mode 0777, so
            // openToOthers would report them all.
            if (!trustedOwner(status.st_uid)) {
                walk.hazard = PathHazard{PathHazard::PlantedLink, next};
                return next;
            }
            // The count runs across nested calls, which also bounds the recursion: the 40th link
            // is followed, the 41st is a LinkLoop.
            if (++walk.links > kMostLinks) {
                walk.hazard = PathHazard{PathHazard::LinkLoop, next};
                return next;
            }
            QByteArray target(4096, Qt::Uninitialized);
            const ssize_t length = ::readlink(QFile::encodeName(next).constData(), target.data(), size_t(target.size()));
            // readlink cuts a long target without an error, so a result that fills the 4096 bytes
            // may be incomplete and is not followed.
            if (length <= 0 || length >= target.size()) {
                walk.hazard = PathHazard{PathHazard::Unexamined, next};
                return next;
            }
            const QString destination = QFile::decodeName(target.first(length));
            // A relative target starts at the folder holding the link, which reached still names:
            // "../x" found in /home/u leads to /home/x. The call checks the target's last
            // component as well, so the loop can go on from it.
            reached = walkFrom(destination.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : reached, destination, walk);
            if (walk.hazard)
                return reached;
            continue;
        }
        if (!trustedOwner(status.st_uid)) {
            walk.hazard = PathHazard{PathHazard::OwnedByOther, next};
            return next;
        }
        if (openToOthers(status)) {
            walk.hazard = PathHazard{PathHazard::OpenToOthers, next};
            return next;
        }
        reached = next;
    }
    return reached;
}

} // namespace

std::optional<PathHazard> HazardOfFile(const QString &path)
{
    QString current = path;
    for (int links = 0;; ++links) {
        struct stat status;
        if (::lstat(QFile::encodeName(current).constData(), &status) != 0) {
            if (errno == ENOENT)
                return std::nullopt;
            return PathHazard{PathHazard::Unexamined, current};
        }
        if (!S_ISLNK(status.st_mode)) {
            if (!trustedOwner(status.st_uid))
                return PathHazard{PathHazard::OwnedByOther, current};
            if (openToOthers(status))
                return PathHazard{PathHazard::OpenToOthers, current};
            return std::nullopt;
        }
        if (!trustedOwner(status.st_uid))
            return PathHazard{PathHazard::PlantedLink, current};
        if (links >= kMostLinks)
            return PathHazard{PathHazard::LinkLoop, current};
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(QFile::encodeName(current).constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return PathHazard{PathHazard::Unexamined, current};
        const QString destination = QFile::decodeName(target.first(length));
        current = destination.startsWith(QLatin1Char('/')) ? destination : joined(parentOf(current), destination);
    }
}

std::optional<PathHazard> HazardOnPath(const QString &path)
{
    Walk walk;
    struct stat root;
    if (::lstat("/", &root) != 0)
        return PathHazard{PathHazard::Unexamined, QStringLiteral("/")};
    if (!trustedOwner(root.st_uid))
        return PathHazard{PathHazard::OwnedByOther, QStringLiteral("/")};
    if (openToOthers(root))
        return PathHazard{PathHazard::OpenToOthers, QStringLiteral("/")};
    // The path returned serves the recursion; here the hazard alone counts.
    walkFrom(QStringLiteral("/"), path, walk);
    return walk.hazard;
}

} // namespace platform
