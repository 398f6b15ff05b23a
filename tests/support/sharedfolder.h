#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder under /tmp, mode 0755, that the other user of otheruser.h
// (uid 65534) can reach whatever TMPDIR is and wherever the build lies. It
// goes, with all it holds, when the object goes.
class SharedFolder
{
public:
    SharedFolder();
    SharedFolder(const SharedFolder &) = delete;
    SharedFolder &operator=(const SharedFolder &) = delete;

    // False when the folder could not be made so.
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // A copy of the executable at path in this folder, executable by all, so
    // that the other user can run it even when the build folder is closed to
    // them (a checkout under /root). Its path, or an empty string.
    QString copyOfExecutable(const QString &path) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
