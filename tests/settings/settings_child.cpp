// A separate program that restores and saves the settings the way the main
// window does, so tests can kill it at any moment, run two at once, or run it
// as another user.
//
//   settings_child save-loop EXECUTABLE FIRST   saves generation FIRST, FIRST+1, ...
//                                               for ever, printing each number first
//   settings_child save EXECUTABLE GENERATION   waits for a line on stdin, saves once
//   settings_child restore-save EXECUTABLE      restores, prints what it got, saves
//                                               the position 111, 222
//   settings_child path EXECUTABLE              prints the settings file path
//
// EXECUTABLE is the executable path the program pretends to have.

#include "fakewindow.h"
#include "generation.h"
#include "settings/applicationpath.h"
#include "settings/settingspath.h"
#include "settings/statepersistence.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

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
    if (mode == "restore-save")
        return restoreThenSave();
    if (mode == "path") {
        printNow(settings::SettingsFilePath().toUtf8());
        return 0;
    }
    return 2;
}
