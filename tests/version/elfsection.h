#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// One section of a 64-bit little-endian ELF file, read from the file's own
// section table, and whether a non-writable loadable segment holds it.
struct ElfSection
{
    std::uint32_t type = 0;
    std::uint64_t flags = 0;
    bool inReadOnlySegment = false;
    QByteArray bytes;
};

// Reads the section called `name` from the ELF file at `path`; empty when the
// file is no such ELF file or has no section of that name. `error` says why.
std::optional<ElfSection> readElfSection(const QString &path, const QByteArray &name, QString *error);
