/*
 * Reads one memory figure of this process from /proc/self/status, giving 0 when the file can't be
 * opened or has no such field.
 */
#include "procstat.h"

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

qint64 statusField(const char *name)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    qint64 kib = 0;
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, name, length) == 0) {
            std::sscanf(line + length, "%lld", &kib);
            break;
        }
    }
    std::fclose(status);
    // The field is in units of 1024 bytes: 2048 becomes 2097152.
    return kib * 1024;
}

} // namespace

qint64 residentBytes()
{
    return statusField("VmRSS:");
}

qint64 peakResidentBytes()
{
    return statusField("VmHWM:");
}

} // namespace bench
