// libFuzzer target for the profile writer: a random file, and a random key
// and value written into a random section of it. Read back, the key gives the
// value with its line breaks as blanks, trimmed and cut to 510 bytes at a
// character boundary; every other key reads as before; and the file differs
// from the old one in one place only, where no line break was removed. The
// same write as a batch gives the same file.
#include "inimodel.h"
#include "scratchfile.h"

#include "platform/profile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray withoutLineBreaks(QByteArray text)
{
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text;
}

// Names that the file can hold as they are: a section or key name with
// blanks around it, a key with "=" or starting with ";" or "[" would be
// read back as something else by any INI reader.
bool isWritableSection(const QByteArray &name)
{
    return inimodel::trimmed(name) == name;
}

bool isWritableKey(const QByteArray &name)
{
    return inimodel::trimmed(name) == name && !name.contains('=') && !name.startsWith(';') && !name.startsWith('[');
}

qsizetype commonPrefix(const QByteArray &a, const QByteArray &b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

qsizetype commonSuffix(const QByteArray &a, const QByteArray &b, qsizetype prefix)
{
    qsizetype n = 0;
    while (n < a.size() - prefix && n < b.size() - prefix && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string sectionText = input.ConsumeRandomLengthString(24);
    const std::string keyText = input.ConsumeRandomLengthString(24);
    const std::string valueText = input.ConsumeRandomLengthString(700);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray section(sectionText.c_str());
    const QByteArray key(keyText.c_str());
    const QByteArray value(valueText.c_str());
    const QByteArray before(rest.data(), qsizetype(rest.size()));
    if (!isWritableSection(withoutLineBreaks(section)) || !isWritableKey(withoutLineBreaks(key)))
        return -1;

    const QByteArray path = scratchFilePath();
    writeScratchFile(path, before);
    check(platform::WritePrivateProfileStringA(section.constData(), key.constData(), value.constData(),
                                               path.constData()));
    const QByteArray after = readScratchFile(path);

    // The same write as a batch of one gives the same bytes.
    writeScratchFile(path, before);
    check(platform::WritePrivateProfileStrings({{section, key, value}}, path.constData()));
    check(readScratchFile(path) == after);

    // The key reads back as written, on one line, trimmed, cut at 510 bytes.
    char buffer[511];
    const qsizetype length = platform::GetPrivateProfileStringA(withoutLineBreaks(section).constData(),
                                                                withoutLineBreaks(key).constData(), "\x01missing",
                                                                buffer, sizeof buffer, path.constData());
    const QByteArray expected = inimodel::trimmed(withoutLineBreaks(value));
    const QByteArray got(buffer, length);
    check(expected.startsWith(got));
    if (expected.size() <= 510) {
        check(got == expected);
    } else {
        check(length >= 507);
        if (inimodel::isValidUtf8(expected)) {
            check(inimodel::isValidUtf8(got));
            for (qsizetype longer = length + 1; longer <= 510; ++longer)
                check(!inimodel::isValidUtf8(expected.left(longer)));
        }
    }

    // Every other key is unchanged.
    for (const inimodel::Entry &entry : inimodel::reachableEntries(before)) {
        if (inimodel::sameName(entry.section, withoutLineBreaks(section))
            && inimodel::sameName(entry.key, withoutLineBreaks(key)))
            continue;
        const auto now = inimodel::lookUp(after, entry.section, entry.key);
        check(now && *now == entry.value);
    }

    // One place changed, and no line break of the old file went.
    const qsizetype prefix = commonPrefix(before, after);
    const qsizetype suffix = commonSuffix(before, after, prefix);
    const QByteArray removed = before.mid(prefix, before.size() - prefix - suffix);
    check(!removed.contains('\n') && !removed.contains('\r'));
    return 0;
}
