#pragma once

#include "platform/profile_text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The profile-string functions: one named string in one section of an INI
// file. All text is in the system code page (UTF-8 on Linux).
//
// Only a regular file is read, without blocking on anything else; a file
// larger than kLargestProfileFile, or one that cannot be held in memory, is
// treated as unreadable: it reads as missing and is never written over.
namespace platform {

inline constexpr qsizetype kLargestProfileFile = 64 * 1024 * 1024;

// An INI file read once and indexed, for many look-ups: each costs a walk over
// the key names of one section, not a read and a scan of the whole file.
class ProfileFile
{
public:
    // Reads the file at path now, as GetPrivateProfileStringA reads it; a file
    // that is not read (missing, not a regular file, too large, unreadable)
    // holds no keys.
    explicit ProfileFile(const QString &path);

    bool wasRead() const { return m_read; }
    // The value of key in section, by the rules of GetPrivateProfileStringA,
    // whole; nothing when the file, the section or the key is missing. The
    // view lasts as long as this object.
    std::optional<QByteArrayView> value(QByteArrayView section, QByteArrayView key) const;

private:
    profile::Index m_index;
    bool m_read = false;
};

// Copies the value of key in section of the INI file at path into buffer, at
// most size - 1 bytes cut at a character boundary, and ends it with a NUL.
// A missing file, section or key gives defaultValue (the empty string when it
// is null). Section and key names match without regard to case; the first
// matching section and, in it, the first matching key win. The value is the
// text after the first "=", trimmed, quotes kept. Returns the number of bytes
// copied, without the NUL.
qsizetype GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                                   char *buffer, qsizetype size, const char *path);

// Sets key in section of the INI file at path to value: its line is changed in
// place, or appended to the section, or a new section is appended; a missing
// file is created, readable and writable by its owner alone. Every other byte
// of the file stays as it was. A line break in any of the three texts is
// written as a blank, so no write can add or change another key. The file is
// put in place as platform::ReplaceFileContent does, so it keeps its owner,
// mode and links. Returns false, with the old file whole, when the write
// cannot be done.
bool WritePrivateProfileStringA(const char *section, const char *key, const char *value, const char *path);

// One key of a batch of writes.
struct ProfileString
{
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

// Applies the writes in their order, each by the rules of
// WritePrivateProfileStringA, to one image of the file, and puts that image in
// place once: the file holds the same bytes as after the writes one by one,
// and a crash leaves the old file or the new one, never a part of the writes.
bool WritePrivateProfileStrings(const QList<ProfileString> &writes, const char *path);

} // namespace platform
