#pragma once

#include <QtGlobal>

// The profile-string functions: one named string in one section of an INI
// file. All text is in the system code page (UTF-8 on Linux).
namespace platform {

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
// file is created. Every other byte of the file stays as it was. A line break
// in any of the three texts is written as a blank, so no write can add or
// change another key. The file is replaced atomically and keeps its
// permissions. Returns false, with the old file whole, when the write cannot
// be done.
bool WritePrivateProfileStringA(const char *section, const char *key, const char *value, const char *path);

} // namespace platform
