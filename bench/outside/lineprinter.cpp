/*
 * Reads four settings, then writes numbered lines to standard output, each held back by one wait
 * that either reads a FIFO or sleeps. The time just before each write is kept in memory and, when
 * paced by time, saved after the last line. The result is 2 for unreadable settings, 1 for a
 * failed write or stamps file, otherwise 0.
 */
#include "lineprinter.h"

#include "xsession.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

constexpr useconds_t kFirstLineDelayUs = 500000;

} // namespace

int printLines(const char *settingsFile)
{
    std::FILE *settings = std::fopen(settingsFile, "r");
    if (!settings)
        return 2;
    int count = 0, gapMs = 0;
    char stamps[4096] = {}, fifo[4096] = {};
    const int read = std::fscanf(settings, "%d %d %4095s %4095s", &count, &gapMs, stamps, fifo);
    std::fclose(settings);
    if (read != 4)
        return 2;
    const int pace = gapMs == 0 ? ::open(fifo, O_RDONLY) : -1;
    const auto wait = [&] {
        if (pace >= 0) {
            char byte;
            // A read broken off by a signal is tried again; a byte, or end of file once the writer
            // has closed, ends the wait.
            while (::read(pace, &byte, 1) < 0 && errno == EINTR) {
            }
        } else {
            ::usleep(useconds_t(gapMs) * 1000);
        }
    };
    // Paced by time, the first line waits until the window stands ready.
    if (pace < 0)
        ::usleep(kFirstLineDelayUs);
    std::vector<long long> written;
    for (int line = 1; line <= count; ++line) {
        wait();
        char text[32];
        const int length = std::snprintf(text, sizeof text, "line %02d\n", line);
        written.push_back(monotonicNanoseconds());
        if (::write(STDOUT_FILENO, text, size_t(length)) != length)
            return 1;
    }
    wait();
    if (pace < 0) {
        std::FILE *out = std::fopen(stamps, "w");
        if (!out)
            return 1;
        for (const long long time : written)
            std::fprintf(out, "%lld\n", time);
        std::fclose(out);
    }
    return 0;
}

} // namespace bench
