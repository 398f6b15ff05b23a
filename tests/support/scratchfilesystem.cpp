/*
 * Makes the folder, mounts a tmpfs on it and, if that worked, unmounts it in the destructor.
 */
#include "scratchfilesystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

ScratchFileSystem::ScratchFileSystem(const QString &folder, const QByteArray &size) : m_folder(folder)
{
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot make ") + folder;
        return;
    }
    const QByteArray options = "size=" + size + ",mode=1777";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_error = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

ScratchFileSystem::~ScratchFileSystem()
{
    // MNT_DETACH takes the mount out of the tree at once, even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
