// The program as a user meets it, measured from outside on an X display of
// its own (bench/run.sh starts Xvfb): keys typed through XTEST, the window's
// pixels read through XShm each time XDamage reports a change, and compared
// with a reference image of the expected state taken in an untimed run
// first. Each figure stands beside its reference, measured in the same run,
// interleaved; rows give min, median and max in milliseconds.
//   start -> first frame   the program, a minimal Qt window of the same three
//                          widgets, the program with ten long history lines
//   key -> echoed          one typed character painted in the command box
//   Enter -> painted       `true` and `echo hi`, beside the floor: spawn,
//                          wait, read and unlink, done by hand here
//   Tab -> list shown      file names in folders of 10,000 and 100,000,
//                          sharing no beginning, beside readdir and sort
//   Esc on `yes` -> next   Esc and `echo next` typed on a runaway command,
//                          beside the same line typed on an idle window
//   1 GB output            from Enter, a key typed after it shown in the
//                          box, and `echo next` typed after it painted,
//                          beside `base64 > file` of the same bytes
//   170 MB of `seq`        from Enter to its last line painted, beside
//                          `seq > file` and reading the file; the memory
//                          the program holds after the next command
//   line -> painted        a line printed every 100 ms, beside xterm's
// --quick runs fewer rounds, --startup the start-up rows alone; --program PATH measures another build's program
// (a before and after). --print-lines SETTINGS is the line printer.
#include "floorcapture.h"
#include "lineprinter.h"
#include "table.h"
#include "xsession.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using bench::Reference;
using bench::XSession;

constexpr double kStepLimitMs = 10000;
constexpr int kLines = 12;
constexpr const char *kLargeOutput = "head -c 750000000 /dev/urandom | base64";

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "bench_outside: %s\n", what.c_str());
    std::exit(1);
}

double milliseconds(long long from, long long to)
{
    return double(to - from) / 1e6;
}

struct Stats
{
    double min = 0, median = 0, max = 0;
};

Stats stats(const std::vector<double> &values)
{
    if (values.empty())
        return {};
    return {*std::min_element(values.begin(), values.end()), bench::median(values),
            *std::max_element(values.begin(), values.end())};
}

void printHeader()
{
    std::printf("%-42s %9s %9s %9s  %-34s %s\n", "case (ms)", "min", "median", "max", "target", "verdict");
}

// A row with a target: met when the median is within limit.
void printRow(const std::string &name, const std::vector<double> &values, const std::string &target, double limit)
{
    const Stats s = stats(values);
    char targetText[64];
    std::snprintf(targetText, sizeof targetText, "%s = %.2f", target.c_str(), limit);
    std::printf("%-42s %9.2f %9.2f %9.2f  %-34s %s\n", name.c_str(), s.min, s.median, s.max, targetText,
                s.median <= limit ? "met" : "MISSED");
    std::fflush(stdout);
}

// A reference row: a floor or another program, no verdict of its own.
void printReference(const std::string &name, const std::vector<double> &values)
{
    const Stats s = stats(values);
    std::printf("%-42s %9.2f %9.2f %9.2f  %-34s %s\n", name.c_str(), s.min, s.median, s.max, "(reference)", "-");
    std::fflush(stdout);
}

pid_t spawn(const std::vector<std::string> &arguments, const fs::path &folder)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        fail("cannot start " + arguments[0]);
    return pid;
}

// Ends pid when kill is true, waits for it; its peak resident memory in MB.
double reap(pid_t pid, bool kill)
{
    if (kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return double(usage.ru_maxrss) / 1024.0;
}

bool onPath(const char *program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void writeFile(const fs::path &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        fail("cannot write " + path.string());
}

std::vector<long long> readStamps(const fs::path &path)
{
    std::vector<long long> stamps;
    std::ifstream in(path);
    for (long long stamp; in >> stamp;)
        stamps.push_back(stamp);
    return stamps;
}

// The folders and files of one run, below a private temporary folder.
struct Fixture
{
    fs::path root;
    fs::path app;   // holds the copy of the program and its settings file
    fs::path work;  // the current directory
    fs::path program;
    fs::path settings;
    fs::path lineSettings;
    fs::path stamps;
    fs::path fifo;

    Fixture(const fs::path &self, const fs::path &measured)
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/outsideXXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail("cannot make a temporary folder");
        root = pattern;
        app = root / "app";
        work = root / "work";
        fs::create_directories(app);
        fs::create_directories(work);
        // A copy of its own, so that the settings file beside it is private.
        program = app / "quorvel";
        fs::copy_file(measured, program);
        settings = app / "quorvel.ini";
        lineSettings = root / "lines.conf";
        stamps = root / "stamps";
        fifo = root / "pace";
        if (::mkfifo(fifo.c_str(), 0600) != 0)
            fail("cannot make a fifo");
        writeFile(work / "lines", "#!/bin/sh\nexec '" + self.string() + "' --print-lines '" + lineSettings.string() + "'\n");
        fs::permissions(work / "lines", fs::perms::owner_all);
        // 750,000,000 random bytes make 1,013 MB of base64 lines.
        writeFile(work / "large", std::string("#!/bin/sh\n") + kLargeOutput + "\n");
        fs::permissions(work / "large", fs::perms::owner_all);
        makeFiles("f10k", 10000, 4);
        makeFiles("f100k", 100000, 5);
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void makeFiles(const char *name, int count, int digits)
    {
        const fs::path folder = work / name;
        fs::create_directories(folder);
        // The number's digits backwards: the names share no beginning, so
        // Tab adds nothing to the line and only lists them.
        for (int i = 0; i < count; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%0*d", digits, i);
            std::string reversed(number);
            std::reverse(reversed.begin(), reversed.end());
            char file[32];
            std::snprintf(file, sizeof file, "%s.txt", reversed.c_str());
            const int fd = ::open((folder / file).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                fail("cannot make the file-name fixtures");
            ::close(fd);
        }
    }

    // The window at the top left, in the work folder; with longHistory ten
    // history lines of 100,000 characters each.
    void writeSettings(bool longHistory) const
    {
        std::string text = "[Data]\r\nXPOS=0\r\nYPOS=0\r\nLASTCPATH=" + work.string() + "\r\nSAVEPATH=" + work.string() + "\r\n";
        for (int i = 0; longHistory && i < 10; ++i)
            text += "COMBO" + std::to_string(i) + "=echo " + std::string(99995, char('a' + i)) + "\r\n";
        writeFile(settings, text);
    }

    void writeLineSettings(int gapMs) const
    {
        writeFile(lineSettings, std::to_string(kLines) + " " + std::to_string(gapMs) + " " + stamps.string() + " " +
                                    fifo.string() + "\n");
    }
};

class OutsideBench
{
public:
    OutsideBench(XSession &x, Fixture &fixture, bool quick) : m_x(x), m_fixture(fixture), m_quick(quick) {}

    void startUp();
    void session();

private:
    struct Started
    {
        pid_t pid;
        Window window;
    };
    Started start(const std::vector<std::string> &arguments);
    std::vector<std::string> programArguments() const { return {m_fixture.program.string()}; }
    std::vector<std::string> minimalArguments() const;

    // Types keys into the program's window and waits until it shows reference.
    void step(const std::string &keys, const Reference &reference);
    Reference record(const std::string &keys);
    double timed(const std::string &keys, const Reference &reference);
    double timed(const std::string &keys, Window &window, const Reference &reference);

    void enterAndEcho();
    void tab();
    void escape();
    void largeOutput();
    void seqOutput(pid_t program);
    void lines();
    // Runs the line printer paced by the fifo, beginning as begin says, and
    // takes the window it returns after each line.
    std::vector<Reference> recordLines(const std::function<Window()> &begin);

    XSession &m_x;
    Fixture &m_fixture;
    bool m_quick;
    int m_x0 = 0, m_y0 = 0, m_width = 0, m_height = 0;
    Window m_window = 0;
    Reference m_hi;
    double m_keyEcho = 0; // the median of a key echoed in the idle box, in ms
};

OutsideBench::Started OutsideBench::start(const std::vector<std::string> &arguments)
{
    m_x.forgetMapped();
    const pid_t pid = spawn(arguments, m_fixture.work);
    const Window window = m_x.nextMappedWindow(false, kStepLimitMs);
    if (!window)
        fail(arguments[0] + " mapped no window");
    m_x.watch(window);
    return {pid, window};
}

std::vector<std::string> OutsideBench::minimalArguments() const
{
    return {MINIMAL_WINDOW, std::to_string(m_width), std::to_string(m_height), std::to_string(m_x0),
            std::to_string(m_y0)};
}

void OutsideBench::startUp()
{
    const int rounds = m_quick ? 3 : 20;
    // Untimed starts give the references (and warm the caches).
    m_fixture.writeSettings(false);
    Started plain = start(programArguments());
    const Reference plainFrame = m_x.settle(plain.window);
    if (!m_x.geometry(plain.window, m_x0, m_y0, m_width, m_height))
        fail("the window has no geometry");
    reap(plain.pid, true);
    Started minimal = start(minimalArguments());
    const Reference minimalFrame = m_x.settle(minimal.window);
    reap(minimal.pid, true);
    m_fixture.writeSettings(true);
    Started longer = start(programArguments());
    const Reference longFrame = m_x.settle(longer.window);
    reap(longer.pid, true);

    std::vector<double> program, floor, history, programPeak, floorPeak;
    const auto measure = [&](const std::vector<std::string> &arguments, const Reference &frame,
                             std::vector<double> *peaks = nullptr) {
        const long long begin = bench::monotonicNanoseconds();
        Started started = start(arguments);
        const long long shown = m_x.waitUntilShown(started.window, frame, kStepLimitMs);
        const double peak = reap(started.pid, true);
        if (peaks)
            peaks->push_back(peak);
        if (shown < 0)
            fail(arguments[0] + " never showed its first frame");
        return milliseconds(begin, shown);
    };
    for (int round = 0; round < rounds; ++round) {
        m_fixture.writeSettings(false);
        program.push_back(measure(programArguments(), plainFrame, &programPeak));
        floor.push_back(measure(minimalArguments(), minimalFrame, &floorPeak));
        m_fixture.writeSettings(true);
        history.push_back(measure(programArguments(), longFrame));
    }
    printReference("start->first frame, minimal Qt window", floor);
    printRow("start->first frame", program, "<= 1.10x minimal", 1.10 * bench::median(floor));
    printRow("start->first frame, 10 x 100,000-char history", history, "<= 1.20x plain start",
             1.20 * bench::median(program));
    printReference("peak RSS at first frame (MB), minimal Qt window", floorPeak);
    printRow("peak RSS at first frame (MB)", programPeak, "<= minimal + 8 MB", bench::median(floorPeak) + 8);
}

void OutsideBench::step(const std::string &keys, const Reference &reference)
{
    m_x.type(keys);
    if (m_x.waitUntilShown(m_window, reference, kStepLimitMs) < 0)
        fail("the window never showed the state after typing '" + keys + "'");
}

Reference OutsideBench::record(const std::string &keys)
{
    m_x.type(keys);
    return m_x.settle(m_window);
}

double OutsideBench::timed(const std::string &keys, Window &window, const Reference &reference)
{
    const long long begin = bench::monotonicNanoseconds();
    m_x.type(keys);
    const long long shown = m_x.waitUntilShown(window, reference, kStepLimitMs);
    if (shown < 0)
        fail("the window never showed the state after typing '" + keys + "'");
    return milliseconds(begin, shown);
}

double OutsideBench::timed(const std::string &keys, const Reference &reference)
{
    return timed(keys, m_window, reference);
}

void OutsideBench::session()
{
    m_fixture.writeSettings(false);
    const Started program = start(programArguments());
    m_window = program.window;
    m_x.focus(m_window);
    m_x.settle(m_window);
    m_hi = record("echo hi\r");
    enterAndEcho();
    tab();
    escape();
    largeOutput();
    seqOutput(program.pid);
    lines();
    reap(program.pid, true);
}

void OutsideBench::enterAndEcho()
{
    const int rounds = m_quick ? 20 : 200;
    const Reference t = record("t");
    const Reference trueTyped = record("rue");
    const Reference trueDone = record("\r");
    const Reference echoTyped = record("echo hi");
    step("\r", m_hi);
    std::vector<double> floorTrue, floorEcho, echo, enterTrue, enterEcho;
    const auto floor = [](const char *line) {
        const long long begin = bench::monotonicNanoseconds();
        bench::floorCapture(line);
        return milliseconds(begin, bench::monotonicNanoseconds());
    };
    for (int round = 0; round < rounds; ++round) {
        floorTrue.push_back(floor("true"));
        echo.push_back(timed("t", t));
        step("rue", trueTyped);
        enterTrue.push_back(timed("\r", trueDone));
        floorEcho.push_back(floor("echo hi"));
        step("echo hi", echoTyped);
        enterEcho.push_back(timed("\r", m_hi));
    }
    printReference("key->echoed in the command box", echo);
    m_keyEcho = bench::median(echo);
    printReference("floor `true`: spawn+wait+read+unlink", floorTrue);
    printRow("Enter->painted `true`", enterTrue, "<= 1.2x (floor+echo)",
             1.2 * (bench::median(floorTrue) + bench::median(echo)));
    printReference("floor `echo hi`", floorEcho);
    printRow("Enter->painted `echo hi`", enterEcho, "<= 1.2x (floor+echo)",
             1.2 * (bench::median(floorEcho) + bench::median(echo)));
}

// Milliseconds to read a folder's names and sort them, as the floor of a
// list of them.
double readAndSortMilliseconds(const fs::path &folder)
{
    const long long begin = bench::monotonicNanoseconds();
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        fail("cannot read " + folder.string());
    while (const dirent *entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return milliseconds(begin, bench::monotonicNanoseconds());
}

void OutsideBench::tab()
{
    struct Case
    {
        const char *folder;
        const char *name;
        int rounds;
        double limit;
    };
    const Case cases[] = {{"f10k", "Tab->list shown, 10,000 candidates", m_quick ? 3 : 20, 20},
                          {"f100k", "Tab->list shown, 100,000 candidates", m_quick ? 2 : 10, 100}};
    const std::string backToCat; // the names share no beginning: Tab adds nothing
    Window list = 0;
    for (const Case &c : cases) {
        record(std::string("cd ") + m_fixture.work.string() + "/" + c.folder + "\r");
        const Reference cat = record("cat ");
        m_x.forgetMapped();
        m_x.type("\t");
        if (!list && !(list = m_x.nextMappedWindow(true, kStepLimitMs)))
            fail("Tab showed no list");
        if (!m_x.waitViewable(list, kStepLimitMs))
            fail("Tab showed no list");
        const Reference shown = m_x.settle(list);
        m_x.type("\x1b");
        step(backToCat, cat);
        std::vector<double> times;
        for (int round = 0; round < c.rounds; ++round) {
            times.push_back(timed("\t", list, shown));
            m_x.type("\x1b");
            step(backToCat, cat);
        }
        std::vector<double> floor;
        for (int round = 0; round < c.rounds; ++round)
            floor.push_back(readAndSortMilliseconds(m_fixture.work / c.folder));
        printReference(std::string("floor: readdir and sort, ") + c.folder, floor);
        printRow(c.name, times, "<= limit", c.limit);
        m_x.type("\b\b\b\b"); // "cat "
    }
    record("cd " + m_fixture.work.string() + "\r");
    step("echo hi\r", m_hi);
}

void OutsideBench::escape()
{
    const int rounds = m_quick ? 3 : 10;
    const Reference next = record("echo next\r");
    step("echo hi\r", m_hi);
    std::vector<double> idle, runaway;
    for (int round = 0; round < rounds; ++round) {
        idle.push_back(timed("echo next\r", next));
        step("echo hi\r", m_hi);
        m_x.type("yes\r");
        m_x.pause(1000);
        runaway.push_back(timed("\x1b" "echo next\r", next));
        step("echo hi\r", m_hi);
    }
    printReference("`echo next` typed on the idle window", idle);
    printRow("Esc on `yes`, `echo next` typed -> painted", runaway, "<= 2x idle + 10 ms",
             2 * bench::median(idle) + 10);
}

// Only the rows above the pane count: the label and the command box.
Reference aboveThePane(Reference reference)
{
    const int paneTop = 600 / 15; // Text2's top edge, 600 twips
    const size_t width = size_t(reference.image.width);
    for (int y = paneTop; y < reference.image.height; ++y) {
        reference.steadyRow[size_t(y)] = 0;
        std::fill_n(reference.changing.begin() + std::ptrdiff_t(size_t(y) * width), width, uint8_t(1));
    }
    return reference;
}

// Milliseconds that sh takes for line, run here.
double shellMilliseconds(const std::string &line)
{
    const long long begin = bench::monotonicNanoseconds();
    if (std::system(("sh -c '" + line + "'").c_str()) != 0)
        fail("the floor's command failed: " + line);
    return milliseconds(begin, bench::monotonicNanoseconds());
}

void OutsideBench::largeOutput()
{
    const int rounds = m_quick ? 1 : 3;
    const Reference next = record("echo next\r");
    const Reference boxWithKey = aboveThePane(record("x"));
    record("\b");
    std::vector<double> floor, key, answer;
    for (int round = 0; round < rounds; ++round) {
        const fs::path file = m_fixture.work / "large.txt";
        floor.push_back(shellMilliseconds(std::string(kLargeOutput) + " > " + file.string()));
        fs::remove(file);
        // The pane shows other text than `next` until the large output begins.
        step("echo hi\r", m_hi);
        m_x.type("./large");
        const long long begin = bench::monotonicNanoseconds();
        m_x.type("\rx");
        const long long shown = m_x.waitUntilShown(m_window, boxWithKey, kStepLimitMs);
        if (shown < 0)
            fail("a key typed while the output ran never showed");
        key.push_back(milliseconds(begin, shown));
        m_x.type("\becho next\r");
        const long long answered = m_x.waitUntilShown(m_window, next, 60000);
        if (answered < 0)
            fail("`echo next` after the large output never showed");
        answer.push_back(milliseconds(begin, answered));
    }
    printReference("floor: 1 GB `base64 > file`", floor);
    printRow("1 GB output: Enter, a key typed -> shown", key, "<= 2x key echoed + 10 ms", 2 * m_keyEcho + 10);
    printRow("1 GB output: Enter -> `echo next` painted", answer, "<= 1.2x floor", 1.2 * bench::median(floor));
}

// The resident memory of a process now, in MB.
double residentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    fail("no resident memory for the program");
}

void OutsideBench::seqOutput(pid_t program)
{
    const int rounds = m_quick ? 1 : 3;
    // 21,500,000 lines of seq: 170 MB.
    const std::string line = "seq 1 21500000";
    step("echo hi\r", m_hi);
    m_x.pause(500);
    const double idle = residentMegabytes(program);
    const Reference last = record(line + "\r");
    std::vector<double> floor, painted, held;
    for (int round = 0; round < rounds; ++round) {
        const fs::path file = m_fixture.work / "seq.txt";
        floor.push_back(shellMilliseconds(line + " > " + file.string() + " && cat " + file.string() + " > /dev/null"));
        fs::remove(file);
        step("echo hi\r", m_hi);
        m_x.type(line);
        painted.push_back(timed("\r", last));
        // What a large output took is given back once the next command has run.
        step("echo hi\r", m_hi);
        m_x.pause(500);
        held.push_back(residentMegabytes(program));
    }
    printReference("floor: 170 MB `seq > file` + reading the file", floor);
    printRow("170 MB of `seq`: Enter -> last line painted", painted, "<= 1.2x floor", 1.2 * bench::median(floor));
    printReference("resident memory, idle (MB)", {idle});
    printRow("resident memory after the next command (MB)", held, "<= idle + 8 MB", idle + 8);
}

std::vector<Reference> OutsideBench::recordLines(const std::function<Window()> &begin)
{
    m_fixture.writeLineSettings(0);
    const Window window = begin();
    const int pace = ::open(m_fixture.fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (pace < 0)
        fail("the line printer never started");
    std::vector<Reference> states;
    for (int line = 1; line <= kLines; ++line) {
        if (::write(pace, "x", 1) != 1)
            fail("the line printer stopped");
        states.push_back(m_x.settle(window));
    }
    if (::write(pace, "x", 1) != 1)
        fail("the line printer stopped");
    ::close(pace);
    return states;
}

void OutsideBench::lines()
{
    const int rounds = m_quick ? 1 : 3;
    const bool haveXterm = onPath("xterm");
    // Clear of the program's window, at the bottom of the screen.
    const std::vector<std::string> xterm{"xterm", "-geometry", "80x16+0-0", "-fa", "DejaVu Sans Mono", "-fs", "10",
                                         "-e", "./lines"};
    const std::vector<Reference> programStates = recordLines([&] {
        m_x.type("./lines\r");
        return m_window;
    });
    const Reference finished = m_x.settle(m_window);
    std::vector<Reference> xtermStates;
    pid_t xtermPid = -1;
    const auto startXterm = [&] {
        const Started started = start(xterm);
        xtermPid = started.pid;
        return started.window;
    };
    if (haveXterm) {
        xtermStates = recordLines(startXterm);
        reap(xtermPid, false);
    }
    std::vector<double> program, other;
    // The printer writes its times once it has ended, which the window does
    // not show: they are waited for.
    const auto latencies = [&](const std::vector<long long> &shown, std::vector<double> &into) {
        std::vector<long long> written;
        for (int waited = 0; waited < kStepLimitMs / 10; ++waited) {
            written = readStamps(m_fixture.stamps);
            if (written.size() == shown.size())
                break;
            ::usleep(10000);
        }
        if (written.size() != shown.size())
            fail("the line printer wrote no times");
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] < 0)
                fail("a printed line was never painted");
            into.push_back(milliseconds(written[i], shown[i]));
        }
    };
    for (int round = 0; round < rounds; ++round) {
        // From the window the recorded states began from, so that no state
        // is taken for one of them before its line is printed.
        step("echo hi\r", m_hi);
        m_fixture.writeLineSettings(100);
        fs::remove(m_fixture.stamps);
        m_x.type("./lines\r");
        const std::vector<long long> shown = m_x.waitThrough(m_window, programStates, kLines * 100 + kStepLimitMs);
        if (m_x.waitUntilShown(m_window, finished, kStepLimitMs) < 0)
            fail("the line printer's end never showed");
        latencies(shown, program);
        if (haveXterm) {
            fs::remove(m_fixture.stamps);
            const Window window = startXterm();
            const std::vector<long long> shown = m_x.waitThrough(window, xtermStates, kLines * 100 + kStepLimitMs);
            reap(xtermPid, false);
            latencies(shown, other);
        }
    }
    if (haveXterm) {
        printReference("xterm: line printed every 100 ms -> painted", other);
        const double limit = std::min(1.5, 2 * bench::median(other));
        printRow("line printed every 100 ms -> painted", program, "<= 1.5 ms and <= 2x xterm", limit);
    } else {
        printRow("line printed every 100 ms -> painted (no xterm)", program, "<= 1.5 ms", 1.5);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--print-lines") == 0)
        return bench::printLines(argv[2]);
    bool quick = false, startupOnly = false;
    fs::path measured = QUORVEL_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--startup") == 0)
            startupOnly = true;
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            measured = argv[++i];
    }
    XSession x;
    if (!x.error().empty())
        fail(x.error());
    Fixture fixture(fs::canonical("/proc/self/exe"), measured);
    OutsideBench run(x, fixture, quick);
    printHeader();
    run.startUp();
    if (!startupOnly)
        run.session();
    return 0;
}
