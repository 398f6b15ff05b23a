#pragma once

#include <QByteArray>
#include <QString>

// A small tmpfs of its own, mounted on an empty folder (the tests run as
// root), and unmounted when the object goes.
class ScratchFileSystem
{
public:
    // size as mount takes it, "64k" say.
    ScratchFileSystem(const QString &folder, const QByteArray &size);
    ~ScratchFileSystem();
    ScratchFileSystem(const ScratchFileSystem &) = delete;
    ScratchFileSystem &operator=(const ScratchFileSystem &) = delete;

    // False with the reason when it could not be mounted.
    bool isMounted() const { return m_mounted; }
    const QString &error() const { return m_error; }
    const QString &path() const { return m_folder; }

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};
