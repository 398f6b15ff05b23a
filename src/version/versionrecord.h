#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace version {

// Layout of the record that the executable carries in its section
// ".quorvel.version": fixed fields in the machine's byte order, then the
// string table as UTF-16 (code page 1200). The table is its key "041104B0" followed by
// name/value pairs, each NUL-terminated, and ends with an empty name.
inline constexpr std::size_t StringTableUnits = 512;

struct Record
{
    std::array<char, 8> signature;
    std::array<std::uint16_t, 4> fileVersion;    // major, minor, build, revision
    std::array<std::uint16_t, 4> productVersion;
    std::uint32_t fileType;                      // 1: an application
    std::uint16_t translationLanguage;           // 0x0411, Japanese
    std::uint16_t translationCodePage;           // 0x04B0, Unicode
    std::array<char16_t, StringTableUnits> stringTable;
};

// Name of the ELF section that holds the record.
inline constexpr char SectionName[] = ".quorvel.version";

} // namespace version
