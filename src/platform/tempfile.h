#pragma once

#include "platform/atdeath.h"
#include "platform/atexit.h"

#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// The temporary output file of a captured command.
namespace platform {

// TMPDIR where it names a folder this user can write (its canonical path),
// else /tmp.
QString TemporaryFolder();

// "rad", five random upper-case hexadecimal digits, ".tmp". Creates no file.
QString GetTempName();

// folder and name joined by one "/", added only when folder lacks one.
QString BuildPath(const QString &folder, const QString &name);

bool FileExists(const QString &path);

// How many names the search for a free one draws before it gives up.
inline constexpr int kTemporaryNameTries = 1000;

// Where the search draws its names from: GetTempName unless a test puts a
// source of its own (an empty one puts GetTempName back). Returns the source
// it replaces.
using TempNameSource = std::function<QString()>;
TempNameSource SetTempNameSourceForTesting(TempNameSource source);

// Whether the file may be made without a name where the folder's file system
// can (true unless a test says otherwise). Returns the setting it replaces.
bool SetNamelessFilesForTesting(bool allowed);

// A file in the temporary folder, readable by its owner only (0600). Where the
// folder's file system allows it (O_TMPFILE: ext4, tmpfs, xfs, btrfs) it has
// no name at all, so no other user can see it, plant it or keep it from being
// made by holding names, and it goes with its last descriptor. Elsewhere it is
// created exclusively under a fresh name. It is never opened again by name:
// the interpreter writes through a descriptor of its own on the same open
// file, and the runner reads through its own. The file is emptied and its name
// removed when the object goes, on every path, when the process ends through
// exit() meanwhile, and, by the watcher of atdeath.h, when the process dies.
class TemporaryOutputFile
{
public:
    // Makes the file without a name where the file system can; elsewhere draws
    // names until one is free, at most kTemporaryNameTries, and creates it.
    // Throws Error when the temporary folder cannot be used or no name was
    // free.
    TemporaryOutputFile();
    ~TemporaryOutputFile();
    TemporaryOutputFile(const TemporaryOutputFile &) = delete;
    TemporaryOutputFile &operator=(const TemporaryOutputFile &) = delete;

    // The file's name, or an empty text when it has none.
    const QString &path() const { return m_path; }
    // Open for appending, for the interpreter: whatever writes through it
    // lands after what is there.
    int appendDescriptor() const { return m_appendFd; }
    // The runner's own descriptor, for reading; the read offset is its own.
    int readDescriptor() const { return m_fd; }

    // Reads at most size bytes from where the last read stopped. Returns the
    // bytes read, 0 at the current end, -1 when reading failed (errno says why).
    qsizetype read(char *buffer, qsizetype size);
    qint64 readOffset() const { return m_readOffset; }
    // The file's size now, or -1.
    qint64 size() const;
    // Frees the disk blocks of what has been read, where the file system can
    // (hole punching); the size and the offsets stay as they are.
    void releaseRead();
    // The offset up to which the blocks have been freed.
    qint64 releasedOffset() const { return m_released; }
    // The disk space the file takes now, in bytes.
    qint64 allocatedBytes() const;
    // True when the file system that holds the file has no space left to write.
    bool fileSystemFull() const;

    // Empties the file through the runner's descriptor, so no name someone
    // else gave it (nor a process that still holds it) keeps the output, and
    // deletes its name now if it has one that still names this file; a name that is gone, or names another file, is left
    // alone. Freeing a large file's blocks takes time: its name goes first,
    // and the emptying and the closing of its descriptors are done in the
    // background (background.h). Nothing is read after this. Throws Error
    // when the name cannot be deleted.
    void remove();

private:
    void keep(int fd, const QString &path);
    int deleteName() const;

    QString m_path;
    int m_fd = -1;
    int m_appendFd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    qint64 m_readOffset = 0;
    qint64 m_released = 0;
    bool m_canRelease = true;
    bool m_removed = false;
    std::optional<AtDeath> m_atDeath;
    std::optional<AtExit> m_atExit;
};

} // namespace platform
