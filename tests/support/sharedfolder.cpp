/*
 * Opens a temporary folder to other users and puts runnable copies of executables into it.
 */
#include "sharedfolder.h"

#include <QFile>
#include <QFileInfo>

SharedFolder::SharedFolder() : m_dir(QStringLiteral("/tmp/quorvel-test-XXXXXX"))
{
    // QTemporaryDir gives its folder to the owner alone, so the rights of group and others have to
    // be added.
    m_valid = m_dir.isValid()
              && QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                         | QFile::ExeOther);
}

QString SharedFolder::copyOfExecutable(const QString &path) const
{
    const QString copy = filePath(QFileInfo(path).fileName());
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return QString();
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    return QFile::setPermissions(copy, all) ? copy : QString();
}
