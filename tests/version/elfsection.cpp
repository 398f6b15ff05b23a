/*
 * Finds a section by name in an ELF file that is read whole into memory. readElfSection checks the
 * header, cuts out the section name table and walks the section headers until a name matches. It
 * then goes through the program headers for a loadable segment that covers the section's
 * addresses.
 */
#include "elfsection.h"

#include <QFile>

#include <elf.h>

#include <cstring>

namespace {

template <typename T>
bool readAt(const QByteArray &file, std::uint64_t offset, T *out)
{
    // The subtraction avoids offset + sizeof(T), which could wrap round. In a file of 100 bytes an
    // 8-byte value fits at offset 92 but not at 93.
    if (offset > std::uint64_t(file.size()) || sizeof(T) > std::uint64_t(file.size()) - offset)
        return false;
    // Copied, since the offset need not be aligned for T.
    std::memcpy(out, file.constData() + offset, sizeof(T));
    return true;
}

bool fits(const QByteArray &file, std::uint64_t offset, std::uint64_t size)
{
    return offset <= std::uint64_t(file.size()) && size <= std::uint64_t(file.size()) - offset;
}

} // namespace

// The error pointer must not be null: the failure paths write through it without a check.
std::optional<ElfSection> readElfSection(const QString &path, const QByteArray &name, QString *error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, in.errorString());
        return std::nullopt;
    }
    const QByteArray file = in.readAll();

    Elf64_Ehdr header;
    if (!readAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
        *error = QStringLiteral("%1 is no 64-bit little-endian ELF file").arg(path);
        return std::nullopt;
    }

    const auto sectionHeader = [&](std::uint64_t index, Elf64_Shdr *out) {
        return readAt(file, header.e_shoff + index * header.e_shentsize, out);
    };
    Elf64_Shdr names;
    if (header.e_shentsize != sizeof(Elf64_Shdr) || !sectionHeader(header.e_shstrndx, &names)
        || !fits(file, names.sh_offset, names.sh_size)) {
        *error = QStringLiteral("%1 has no readable section name table").arg(path);
        return std::nullopt;
    }
    const QByteArray nameTable = file.mid(qsizetype(names.sh_offset), qsizetype(names.sh_size));

    for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr section;
        // A header that cannot be read, or whose name lies outside the table, is passed over and
        // does not end the search.
        if (!sectionHeader(index, &section) || section.sh_name >= std::uint64_t(nameTable.size()))
            continue;
        if (qstrcmp(nameTable.constData() + section.sh_name, name.constData()) != 0)
            continue;
        if (!fits(file, section.sh_offset, section.sh_size)) {
            *error = QStringLiteral("section %1 runs past the end of the file").arg(QString::fromLatin1(name));
            return std::nullopt;
        }
        ElfSection found;
        found.type = section.sh_type;
        found.flags = section.sh_flags;
        found.bytes = file.mid(qsizetype(section.sh_offset), qsizetype(section.sh_size));
        for (std::uint64_t segmentIndex = 0; segmentIndex < header.e_phnum; ++segmentIndex) {
            Elf64_Phdr segment;
            // A program header past the end of the file ends the search, and the section found so
            // far is still returned.
            if (!readAt(file, header.e_phoff + segmentIndex * header.e_phentsize, &segment))
                break;
            // The segment must hold the whole section: 0x40 bytes at 0x1000 need a segment that
            // reaches at least 0x1040.
            const bool holds = segment.p_type == PT_LOAD && section.sh_addr >= segment.p_vaddr
                && section.sh_addr + section.sh_size <= segment.p_vaddr + segment.p_memsz;
            // If several segments hold the section, the last one decides.
            if (holds)
                found.inReadOnlySegment = (segment.p_flags & PF_W) == 0;
        }
        return found;
    }
    *error = QStringLiteral("%1 has no section %2").arg(path, QString::fromLatin1(name));
    return std::nullopt;
}
