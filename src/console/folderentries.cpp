#include "console/folderentries.h"

#include "console/folderlisting.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace console {

namespace {

struct EncodedEntry
{
    std::uint64_t head = 0; // the first bytes after the prefix, for comparing without a memory access
    std::string_view name;
    bool folder = false;
};

// The 8 bytes of name from start on as a big-endian number, zeros past its end
// (no name holds a zero byte), so numbers compare as the bytes do.
std::uint64_t headOf(std::string_view name, size_t start)
{
    std::uint64_t head = 0;
    for (size_t i = start; i < start + 8; ++i)
        head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return head;
}

// The order of the decoded names' UTF-16 units, read from their UTF-8 bytes.
// Byte order is code point order, which differs from it in one place only:
// U+E000..U+FFFF (lead bytes EE and EF) sort after the surrogate pairs of
// U+10000 and above (lead bytes F0..F4). Lead bytes only meet at the first
// difference, since the bytes before it are the same characters. EE and EF
// rank after every byte, also after F5..FF, which begin no character (such
// names are not offered): each byte has a rank of its own, so the order is
// strict and total.
bool unitOrderLess(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    if (i == common)
        return a.size() < b.size();
    const auto rank = [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value == 0xEE || value == 0xEF ? value + 0x20u : unsigned(value);
    };
    return rank(a[i]) < rank(b[i]);
}

} // namespace

QList<CompletionCandidate> FolderEntriesStartingWith(const QString &folder, QStringView prefix)
{
    // Names are filtered and sorted as the file system holds them, in one
    // buffer, so only the matches are decoded, once each, already in order.
    const QByteArray encodedPrefix = QFile::encodeName(prefix.toString());
    const bool withHidden = prefix.startsWith(u'.');
    std::string names;
    std::vector<std::pair<size_t, bool>> kept; // where each name ends in names, and whether it is a folder
    FolderListing listing(folder);
    while (listing.next()) {
        const char *encoded = listing.encodedName();
        if (std::strncmp(encoded, encodedPrefix.constData(), size_t(encodedPrefix.size())) != 0
            || (!withHidden && encoded[0] == '.'))
            continue;
        names.append(encoded);
        kept.emplace_back(names.size(), listing.isFolder());
    }

    std::vector<EncodedEntry> entries;
    entries.reserve(kept.size());
    size_t start = 0;
    for (const auto &[end, isFolder] : kept) {
        const std::string_view name = std::string_view(names).substr(start, end - start);
        entries.push_back({headOf(name, size_t(encodedPrefix.size())), name, isFolder});
        start = end;
    }
    // Without a lead byte of EE or above, byte order is the units' order.
    const bool bytesInOrder = std::none_of(names.begin(), names.end(),
                                           [](char byte) { return static_cast<unsigned char>(byte) >= 0xEE; });
    if (bytesInOrder)
        std::sort(entries.begin(), entries.end(),
                  [](const EncodedEntry &a, const EncodedEntry &b) {
                      return a.head != b.head ? a.head < b.head : a.name < b.name;
                  });
    else
        std::sort(entries.begin(), entries.end(),
                  [](const EncodedEntry &a, const EncodedEntry &b) { return unitOrderLess(a.name, b.name); });

    QList<CompletionCandidate> candidates;
    candidates.reserve(qsizetype(entries.size()));
    for (const EncodedEntry &entry : entries) {
        if (std::optional<QString> name = DecodedFileName(QByteArrayView(entry.name.data(), qsizetype(entry.name.size()))))
            candidates.append({std::move(*name), entry.folder});
    }
    return candidates;
}

} // namespace console
