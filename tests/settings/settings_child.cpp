// A separate program that restores and saves the settings the way the main
// window does, so tests can kill it at any moment, run two at once, or run it
// as another user.
//
//   settings_child save-loop EXECUTABLE FIRST   saves generation FIRST, FIRST+1, ...
//                                               for ever, printing each number first
//   settings_child save EXECUTABLE GENERATION   waits for a line on stdin, saves once
//   settings_child restore-save EXECUTABLE [ROOM]
//                                               restores, prints what it got, saves
//                                               the position 111, 222; with ROOM, first
//                                               limits its address space to ROOM MiB
//                                               more than it holds
//   settings_child path EXECUTABLE              prints the settings file path and the
//                                               path the settings are read from
//
// EXECUTABLE is the executable path the program pretends to have.

#include "fakewindow.h"
#include "generation.h"
#include "settings/applicationpath.h"
#include "settings/settingspath.h"
#include "settings/statepersistence.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// Under a memory limit a failed allocation must reach the program as it
// would without the sanitizer, instead of the sanitizer's report of it.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

void printNow(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    // Unbuffered, so a kill right after it cannot lose the line.
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text.constData(), size_t(text.size()));
}

int saveLoop(long long generation)
{
    for (;; ++generation) {
        printNow(QByteArray::number(generation));
        FakeWindow window;
        setGeneration(window, generation);
        settings::SaveState(window);
    }
}

int saveOnce(long long generation)
{
    std::string ready;
    std::getline(std::cin, ready);
    FakeWindow window;
    setGeneration(window, generation);
    settings::SaveState(window);
    return 0;
}

bool limitAddressSpace(long long roomMiB)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return false;
    const long long inUse = statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
    const rlim_t limit = rlim_t(inUse + roomMiB * 1024 * 1024);
    const struct rlimit memory = {limit, limit};
    return ::setrlimit(RLIMIT_AS, &memory) == 0;
}

int restoreThenSave()
{
    FakeWindow window;
    window.folder = settings::ApplicationFolder();
    settings::RestoreState(window);
    printNow("left=" + QByteArray::number(window.left));
    printNow("top=" + QByteArray::number(window.top));
    printNow("savepath=" + window.heldPath.toUtf8());
    printNow("history=" + window.history.join(QLatin1Char('|')).toUtf8());
    window.left = 111.0f;
    window.top = 222.0f;
    settings::SaveState(window);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    settings::SetApplicationFilePathForTesting(QString::fromLocal8Bit(argv[2]));
    const std::string mode = argv[1];
    if (mode == "save-loop" && argc == 4)
        return saveLoop(std::stoll(argv[3]));
    if (mode == "save" && argc == 4)
        return saveOnce(std::stoll(argv[3]));
    if (mode == "restore-save") {
        if (argc == 4 && !limitAddressSpace(std::stoll(argv[3])))
            return 3;
        return restoreThenSave();
    }
    if (mode == "path") {
        printNow(settings::SettingsFilePath().toUtf8());
        printNow(settings::SettingsReadPath().toUtf8());
        return 0;
    }
    return 2;
}
