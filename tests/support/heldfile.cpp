/*
 * Prepares a file with a particular owner, group or kind of link, and later reports what a rewrite
 * did to those traits. holdFile() builds the file and stores its status as the baseline; after the
 * code under test has written to the path, changesOf() takes a new status and turns each
 * difference into a readable line for a test to compare with an empty list.
 */
#include "heldfile.h"

#include "otheruser.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace testfiles {

bool changeOwner(const QString &path, uid_t owner, gid_t group)
{
    return ::lchown(QFile::encodeName(path).constData(), owner, group) == 0;
}

std::optional<HeldFile> holdFile(const QString &path, const QString &holding, const QByteArray &content)
{
    const QFileInfo info(path);
    HeldFile held{.path = path, .file = path, .second = {}};
    if (holding == QLatin1String("symlink")) {
        // The target is relative to the link's own folder: for "a/x.ini" the link holds
        // "real/x.ini" and the file is "a/real/x.ini". The link dangles until the file is written
        // below.
        const QString target = QStringLiteral("real/") + info.fileName();
        if (!info.dir().mkpath(QStringLiteral("real")) || !QFile::link(target, path))
            return std::nullopt;
        held.file = info.dir().filePath(target);
    }
    if (!writeFile(held.file, content) || !setMode(held.file, 0640))
        return std::nullopt;
    // "own" matches no branch and keeps the file as written. Giving a file to another user
    // normally needs privileges, and a refusal ends in nullopt.
    bool done = true;
    if (holding == QLatin1String("owner"))
        done = changeOwner(held.file, kOtherUser, kOtherGroup);
    else if (holding == QLatin1String("group"))
        done = changeOwner(held.file, ::geteuid(), kOtherGroup);
    else if (holding == QLatin1String("hardlink")) {
        held.second = info.dir().filePath(QStringLiteral("second-") + info.fileName());
        done = ::link(QFile::encodeName(held.file).constData(), QFile::encodeName(held.second).constData()) == 0;
    }
    // Taken last, so the baseline includes the new owner and, for "hardlink", a link count of 2.
    const auto status = statusOf(held.file);
    if (!done || !status)
        return std::nullopt;
    held.before = *status;
    return held;
}

QStringList changesOf(const HeldFile &held, bool inPlace)
{
    const auto after = statusOf(held.file);
    if (!after)
        return {QStringLiteral("the file is gone")};
    QStringList changes;
    const auto compare = [&](const char *what, auto before, auto now) {
        // Numbers appear in decimal: a regular file going from 0640 to 0600 reads "mode 33184 ->
        // 33152", as st_mode also holds the file type.
        if (before != now)
            changes << QStringLiteral("%1 %2 -> %3").arg(QLatin1String(what)).arg(before).arg(now);
    };
    compare("owner", held.before.st_uid, after->st_uid);
    compare("group", held.before.st_gid, after->st_gid);
    compare("mode", held.before.st_mode, after->st_mode);
    compare("links", held.before.st_nlink, after->st_nlink);
    // Works both ways: with inPlace a different inode is reported, without it an unchanged one is.
    // Replacing a hard-linked file by a rename gives "links 2 -> 1" and, with inPlace, "a new
    // inode".
    if ((after->st_ino == held.before.st_ino) != inPlace)
        changes << (inPlace ? QStringLiteral("a new inode") : QStringLiteral("the same inode"));
    if (!held.second.isEmpty() && readFile(held.second) != readFile(held.file))
        changes << QStringLiteral("the second link shows other content");
    if (held.file != held.path) {
        // S_ISLNK can hold only for the status of the link itself, so this one must not follow it.
        const auto link = statusOf(held.path, false);
        if (!link || !S_ISLNK(link->st_mode))
            changes << QStringLiteral("the symbolic link is gone");
    }
    return changes;
}

} // namespace testfiles
