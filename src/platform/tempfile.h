#pragma once

#include <QByteArray>
#include <QString>

// The temporary output file of a captured command.
namespace platform {

// QDir::tempPath(): TMPDIR, else /tmp.
QString TemporaryFolder();

// "rad", five random upper-case hexadecimal digits, ".tmp". Creates no file.
QString GetTempName();

// folder and name joined by one "/", added only when folder lacks one.
QString BuildPath(const QString &folder, const QString &name);

bool FileExists(const QString &path);

// A file under a fresh name in the temporary folder, created exclusively and
// readable by its owner only (0600) so no other user can plant or read it. It
// is removed when the object goes, on every path.
class TemporaryOutputFile
{
public:
    // Draws names until one is free and creates it; throws Error when the
    // temporary folder cannot be used.
    TemporaryOutputFile();
    ~TemporaryOutputFile();
    TemporaryOutputFile(const TemporaryOutputFile &) = delete;
    TemporaryOutputFile &operator=(const TemporaryOutputFile &) = delete;

    const QString &path() const { return m_path; }
    // Open for appending; a child that inherits it writes after what the
    // redirection of its command line wrote.
    int appendDescriptor() const { return m_fd; }

    // The whole content by path, as the command left it: empty when the file is
    // missing or empty. Throws Error when it cannot be opened or read.
    QByteArray readAll() const;
    // Deletes the file now; a file that is already gone is no failure.
    // Throws Error when it cannot be deleted.
    void remove();

private:
    QString m_path;
    int m_fd = -1;
    bool m_removed = false;
};

} // namespace platform
