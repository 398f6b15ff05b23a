#include "version/versionrecord.h"

#include "version/project.h"

#include <algorithm>
#include <type_traits>

namespace version {
namespace {

// The string table as one literal: embedded NULs end each name and value.
constexpr char16_t StringTableText[] =
    u"041104B0\0"
    u"CompanyName\0The Quorvel developers\0"
    u"FileDescription\0Quorvel, a one-line command prompt\0"
    u"FileVersion\0" QUORVEL_RECORD_VERSION u"\0"
    u"InternalName\0quorvel\0"
    u"LegalCopyright\0Copyright (c) 2026 The Quorvel developers, MIT License\0"
    u"OriginalFilename\0quorvel\0"
    u"ProductName\0Quorvel\0"
    u"ProductVersion\0" QUORVEL_RECORD_VERSION u"\0"
    u"\0";

constexpr std::array<char16_t, StringTableUnits> stringTable()
{
    static_assert(std::size(StringTableText) <= StringTableUnits, "the string table outgrew its field");
    std::array<char16_t, StringTableUnits> table{};
    std::copy(std::begin(StringTableText), std::end(StringTableText), table.begin());
    return table;
}

static_assert(std::is_standard_layout_v<Record> && std::is_trivially_copyable_v<Record>);
static_assert(sizeof(Record) == 8 + 8 + 8 + 4 + 2 + 2 + 2 * StringTableUnits, "the record must have no padding");

// A const object in a section of its own: the section is read-only, and
// "used" keeps it although nothing in the program refers to it.
[[gnu::section(".quorvel.version"), gnu::used]] const Record TheRecord = {
    {'Q', 'R', 'V', 'L', 'V', 'E', 'R', '\0'},
    {QUORVEL_VERSION_MAJOR, QUORVEL_VERSION_MINOR, QUORVEL_VERSION_PATCH, 0},
    {QUORVEL_VERSION_MAJOR, QUORVEL_VERSION_MINOR, QUORVEL_VERSION_PATCH, 0},
    1,
    0x0411,
    0x04B0,
    stringTable(),
};

} // namespace
} // namespace version
