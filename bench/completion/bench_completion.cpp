// Complete() alone, without the list the user sees (bench_outside times Tab
// until the list is on the screen), against a 20 ms target: the first scan of a PATH of 3,000
// commands, command completions after it, a rescan after one PATH folder
// changed, and file-name completions in a folder of 10,000 entries; also all
// 100,000 names of a folder that large, a figure for the outside Tab row. The
// fixtures live in a temporary folder; each row gives the median, the 95th
// percentile and the worst of many runs with a warm page cache.
#include "console/completion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kTargetMs = 20;
constexpr int kCommands = 3000;
constexpr int kPathFolders = 6;
constexpr int kEntries = 10000;
constexpr int kManyEntries = 100000;
constexpr int kManyRuns = 50;
constexpr int kScanRuns = 20;
constexpr int kCompletionRuns = 200;
constexpr int kRescanRuns = 20;

bool makeFile(const QString &path, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return file.setPermissions(permissions);
}

// An hour back, as for folders nobody touched lately; a folder changed within
// CommandIndex::kUnsettledMs is scanned on every lookup.
bool age(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return false;
    const timespec times[2] = {{info.st_atime - 3600, 0}, {info.st_mtime - 3600, 0}};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

QString numbered(const char *stem, int number, int width)
{
    return QString::fromLatin1(stem) + QString::number(number).rightJustified(width, u'0');
}

struct Fixture
{
    QTemporaryDir root;
    QString path;  // the PATH folders
    QString files; // the folder of kEntries entries
    QString many;  // the folder of kManyEntries entries

    bool make()
    {
        if (!root.isValid())
            return false;
        QStringList folders;
        for (int f = 0; f < kPathFolders; ++f) {
            folders << root.filePath(QStringLiteral("bin%1").arg(f));
            if (!QDir().mkpath(folders.back()))
                return false;
        }
        for (int c = 0; c < kCommands; ++c) {
            if (!makeFile(folders.at(c % kPathFolders) + u'/' + numbered("tool", c, 4), true))
                return false;
        }
        for (const QString &folder : folders) {
            if (!age(folder))
                return false;
        }
        path = folders.join(u':');
        files = root.filePath(QStringLiteral("files"));
        if (!QDir().mkpath(files))
            return false;
        for (int e = 0; e < kEntries; ++e) {
            if (!makeFile(files + u'/' + numbered("file", e, 5) + QStringLiteral(".txt"), false))
                return false;
        }
        many = root.filePath(QStringLiteral("many"));
        if (!QDir().mkpath(many))
            return false;
        for (int e = 0; e < kManyEntries; ++e) {
            if (!makeFile(many + u'/' + numbered("file", e, 6) + QStringLiteral(".txt"), false))
                return false;
        }
        return age(files) && age(many);
    }
};

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void printHeader()
{
    std::printf("%-44s %10s %10s %10s  %8s  %s\n", "case", "median", "p95", "worst", "target", "verdict");
}

// The verdict reads the 95th percentile: on a shared machine the worst run
// mostly shows another process's time slice, as the floor row's worst does.
enum class Row { Target, Floor, Figure };

// Floor and Figure rows are printed for comparison only.
void printRow(const char *name, std::vector<double> times, Row row = Row::Target)
{
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    const double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    const double worst = times.back();
    std::printf("%-44s %7.3f ms %7.3f ms %7.3f ms", name, median, p95, worst);
    if (row == Row::Target)
        std::printf("  <= %.0f ms  %s\n", kTargetMs, p95 <= kTargetMs ? "met" : "MISSED");
    else
        std::printf("  %8s  %s\n", "-", row == Row::Floor ? "(floor)" : "(figure)");
    std::fflush(stdout);
}

// Reading the folder's names and nothing else: what any file-name completion pays.
std::vector<double> timeReadingFolder(const QString &folder, int runs = kCompletionRuns)
{
    std::vector<double> times;
    const QByteArray encoded = QFile::encodeName(folder);
    for (int run = 0; run < runs; ++run) {
        times.push_back(timeMs([&] {
            DIR *dir = ::opendir(encoded.constData());
            while (dir && ::readdir(dir)) {
            }
            if (dir)
                ::closedir(dir);
        }));
    }
    return times;
}

// Times Complete on line (caret at its end) and checks that it found what was expected.
std::vector<double> timeCompletion(const QString &line, const QString &folder, console::CommandIndex &commands,
                                   qsizetype expectedCandidates, bool &allFound, int runs = kCompletionRuns)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        console::Completion completion;
        times.push_back(timeMs([&] { completion = console::Complete({line, line.size()}, folder, commands); }));
        const qsizetype found = completion.outcome == console::Completion::Outcome::Completed ? 1
                                                                                               : completion.candidates.size();
        allFound = allFound && found == expectedCandidates;
    }
    return times;
}

} // namespace

int main()
{
    Fixture fixture;
    if (!fixture.make()) {
        std::fprintf(stderr, "could not make the fixtures\n");
        return 1;
    }
    std::printf("Complete() alone, without the list; PATH: %d commands in %d folders; folders of %d and %d entries\n",
                kCommands, kPathFolders, kEntries, kManyEntries);
    printHeader();

    std::vector<double> scans;
    for (int run = 0; run < kScanRuns; ++run) {
        console::CommandIndex fresh(fixture.path);
        scans.push_back(timeMs([&] { fresh.namesStartingWith(u"tool0000"); }));
    }
    printRow("first PATH scan", scans);

    console::CommandIndex commands(fixture.path);
    commands.namesStartingWith(u"");
    bool allFound = true;
    const QStringList &shellWords = console::CommandIndex::shellWords();
    const auto shellWordsOnT = std::count_if(shellWords.begin(), shellWords.end(),
                                             [](const QString &word) { return word.startsWith(u't'); });
    printRow("command, 1 match", timeCompletion(QStringLiteral("tool1234"), fixture.files, commands, 1, allFound));
    printRow("command, 1,000 matches", timeCompletion(QStringLiteral("tool1"), fixture.files, commands, 1000, allFound));
    printRow("command, 3,000 + built-ins matches",
             timeCompletion(QStringLiteral("t"), fixture.files, commands, kCommands + shellWordsOnT, allFound));

    std::vector<double> rescans;
    const QString changed = fixture.path.section(u':', 0, 0);
    const int scansBefore = commands.folderScans();
    for (int run = 0; run < kRescanRuns; ++run) {
        // The folder's time now differs from the scan's, and stays unsettled for the later runs.
        if (!makeFile(changed + u'/' + numbered("new", run, 2), true))
            return 1;
        rescans.push_back(timeMs([&] { console::Complete({QStringLiteral("new"), 3}, fixture.files, commands); }));
    }
    allFound = allFound && commands.folderScans() - scansBefore == kRescanRuns;
    printRow("command after one PATH folder changed", rescans);

    printRow("readdir of the 10,000-entry folder alone", timeReadingFolder(fixture.files), Row::Floor);
    printRow("file name, 1 match", timeCompletion(QStringLiteral("cat file01234"), fixture.files, commands, 1, allFound));
    printRow("file name, 100 matches",
             timeCompletion(QStringLiteral("cat file012"), fixture.files, commands, 100, allFound));
    printRow("file name, 10,000 matches", timeCompletion(QStringLiteral("cat "), fixture.files, commands, kEntries, allFound));
    printRow("readdir of the 100,000-entry folder alone", timeReadingFolder(fixture.many, kManyRuns), Row::Floor);
    printRow("file name, 100,000 matches",
             timeCompletion(QStringLiteral("cat "), fixture.many, commands, kManyEntries, allFound, kManyRuns), Row::Figure);

    if (!allFound) {
        std::fprintf(stderr, "a completion did not find what the fixtures hold\n");
        return 1;
    }
    return 0;
}
