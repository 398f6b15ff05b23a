// libFuzzer target for the profile reader: a random file, section, key and
// buffer size. GetPrivateProfileStringA must give exactly what the plain
// reading of the rules (inimodel.h) finds, or the default when it finds
// nothing, cut to the buffer at a character boundary and ended by a NUL.
#include "inimodel.h"
#include "scratchfile.h"

#include "platform/profile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The read value must be the longest prefix of expected that fits limit
// bytes and does not split a character; for text that is not UTF-8 only a
// prefix no more than three bytes short is asked for.
void checkCut(const QByteArray &expected, const char *got, qsizetype length, qsizetype limit)
{
    check(length <= limit && length <= expected.size());
    check(std::memcmp(got, expected.constData(), size_t(length)) == 0);
    if (expected.size() <= limit) {
        check(length == expected.size());
        return;
    }
    check(length >= limit - 3);
    if (inimodel::isValidUtf8(expected)) {
        check(inimodel::isValidUtf8(expected.left(length)));
        qsizetype longest = limit;
        while (longest > 0 && !inimodel::isValidUtf8(expected.left(longest)))
            --longest;
        check(length == longest);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(32);
    const std::string key = input.ConsumeRandomLengthString(32);
    const qsizetype bufferSize = input.ConsumeIntegralInRange<qsizetype>(1, 600);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    const QByteArray path = scratchFilePath();
    writeScratchFile(path, file);
    std::vector<char> buffer(size_t(bufferSize) + 1, '\x7f');
    const qsizetype length = platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01" "default",
                                                                buffer.data(), bufferSize, path.constData());
    check(buffer[size_t(length)] == '\0');
    check(buffer[size_t(bufferSize)] == '\x7f'); // nothing written past the buffer

    const auto found = inimodel::lookUp(file, QByteArray(section.c_str()), QByteArray(key.c_str()));
    checkCut(found ? *found : QByteArray("\x01" "default"), buffer.data(), length, bufferSize - 1);
    return 0;
}
