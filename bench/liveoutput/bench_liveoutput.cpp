// Output read as it is written, through Enter on a real Form1:
//   --child yes SECONDS   `yes`, then Esc after SECONDS: milliseconds from Esc
//                         until the window is idle and painted, and until
//                         the next line, `echo next`, is answered and
//                         painted; that answer on the idle window before;
//                         the peak disk space of the capture file (sampled
//                         every millisecond), idle and peak resident memory;
//   --child random        1 GB of /dev/urandom: milliseconds from the
//                         command's end until the next line has been
//                         answered, the capture file's peak disk space,
//                         idle and peak resident memory;
//   --child line BYTES nul|letters
//                         one line of BYTES NUL bytes or letters: milliseconds
//                         from Enter until the pane has painted it.
// The parent prints medians and worst cases as table rows, against the
// output budget or the limits the window has to keep. The Esc row is a
// diagnosis on the offscreen platform; bench_outside times Esc as a user
// meets it, and a line printed now and then. --quick runs fewer and shorter
// rounds. Run it on the offscreen platform, in a private TMPDIR.
#include "formfixture.h"
#include "procstat.h"
#include "table.h"

#include "pane/outputpane.h"
#include "runner/outputbudget.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr double MB = 1024.0 * 1024.0;

qint64 realtimeNanoseconds()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void pressKey(QWidget *widget, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Types line and presses Enter; returns once the window has handled it.
void enter(windows::Form1 &form, const QString &line)
{
    form.Combo1->setEditText(line);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(form.Combo1, &press);
    WaitForCommand(form);
}

// The largest disk space any capture file in folder takes, sampled on a
// thread of its own until stopped. The files are found through this
// process's descriptors, since they may have no name.
class DiskSampler
{
public:
    explicit DiskSampler(const QByteArray &folder)
        : m_thread([this, folder] {
              while (!m_stop) {
                  sample(folder + '/');
                  ::usleep(1000);
              }
          })
    {
    }
    ~DiskSampler() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 peak() const { return m_peak; }

private:
    void sample(const QByteArray &folder)
    {
        DIR *dir = ::opendir("/proc/self/fd");
        if (!dir)
            return;
        while (const dirent *entry = ::readdir(dir)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target);
            if (length < folder.size() || std::strncmp(target, folder.constData(), size_t(folder.size())) != 0)
                continue;
            struct stat st;
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
                m_peak = std::max<qint64>(m_peak, qint64(st.st_blocks) * 512);
        }
        ::closedir(dir);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peak{0};
    std::thread m_thread;
};

void report(std::initializer_list<double> figures)
{
    for (const double figure : figures)
        std::printf("%.3f ", figure);
    std::printf("\n");
    std::fflush(stdout);
    // The text is not torn down: only the figures matter.
    std::_Exit(0);
}

// Milliseconds from Enter on `echo next` until the pane has painted it.
double answerNext(windows::Form1 &form)
{
    QElapsedTimer clock;
    clock.start();
    enter(form, QStringLiteral("echo next"));
    form.Text2->viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

int runYes(windows::Form1 &form, int seconds)
{
    std::vector<double> idleAnswers;
    for (int i = 0; i < 5; ++i)
        idleAnswers.push_back(answerNext(form));
    const qint64 idle = bench::residentBytes();
    DiskSampler disk(QFile::encodeName(QDir::tempPath()));
    QElapsedTimer clock;
    qint64 escapedAt = -1;
    QTimer::singleShot(seconds * 1000, [&] {
        clock.start();
        escapedAt = 0;
        pressKey(form.Combo1, Qt::Key_Escape, QStringLiteral("\x1b"));
    });
    enter(form, QStringLiteral("yes"));
    form.Text2->viewport()->repaint();
    const double escToIdle = double(clock.nsecsElapsed()) / 1e6;
    answerNext(form);
    const double escToNext = double(clock.nsecsElapsed()) / 1e6;
    disk.stop();
    if (escapedAt < 0 || form.Text2->text() != QStringLiteral("next\n"))
        return 1;
    report({escToIdle, double(disk.peak()), double(idle), double(bench::peakResidentBytes()), escToNext,
            bench::median(idleAnswers)});
    return 0;
}

int runRandom(windows::Form1 &form)
{
    const qint64 idle = bench::residentBytes();
    const QString endFile = QDir(QDir::tempPath()).filePath(QStringLiteral("random-ended"));
    DiskSampler disk(QFile::encodeName(QDir::tempPath()));
    // The runner's redirection goes to the last command, so the time goes to its file.
    enter(form, QStringLiteral("head -c 1000000000 /dev/urandom; date +%s%N >") + endFile + QStringLiteral("; true"));
    enter(form, QStringLiteral("echo next"));
    form.Text2->viewport()->repaint();
    const qint64 answered = realtimeNanoseconds();
    disk.stop();
    QFile ended(endFile);
    if (!ended.open(QIODevice::ReadOnly) || form.Text2->text() != QStringLiteral("next\n"))
        return 1;
    const qint64 end = ended.readAll().trimmed().toLongLong();
    report({double(answered - end) / 1e6, double(idle), double(bench::peakResidentBytes()), double(disk.peak())});
    return 0;
}

int runLine(windows::Form1 &form, qint64 bytes, bool nul)
{
    const QString line = QStringLiteral("head -c %1 /dev/zero").arg(bytes) + (nul ? QString() : QStringLiteral(" | tr '\\0' a"));
    QElapsedTimer clock;
    clock.start();
    enter(form, line);
    form.Text2->viewport()->repaint();
    const double painted = double(clock.nsecsElapsed()) / 1e6;
    if (form.Text2->paneText().size() != bytes)
        return 1;
    report({painted});
    return 0;
}

// Random bytes meet fonts that lack the scripts they decode to; the font
// engine's warnings about that say nothing about the figures.
QtMessageHandler standardHandler = nullptr;

void quietFontWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("OpenType support missing")))
        standardHandler(type, context, message);
}

int runChild(int argc, char *argv[])
{
    standardHandler = qInstallMessageHandler(quietFontWarnings);
    QApplication app(argc, argv);
    FormFixture window;
    windows::Form1 &form = window.form();
    form.Text2->viewport()->repaint();
    const QByteArray mode = argv[2];
    if (mode == "yes")
        return runYes(form, std::atoi(argv[3]));
    if (mode == "line")
        return runLine(form, std::atoll(argv[3]), std::strcmp(argv[4], "nul") == 0);
    return runRandom(form);
}

std::vector<double> childFigures(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
    child.waitForFinished(-1);
    std::vector<double> figures;
    for (const QByteArray &field : child.readAllStandardOutput().simplified().split(' '))
        if (!field.isEmpty())
            figures.push_back(field.toDouble());
    if (child.exitCode() != 0 || figures.empty()) {
        std::fprintf(stderr, "child %s gave no figures\n", qPrintable(arguments.join(QLatin1Char(' '))));
        std::exit(1);
    }
    return figures;
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

int runParent(int argc, char *argv[], bool quick)
{
    QCoreApplication app(argc, argv);
    const double budget = double(runner::kOutputBudget) / MB;

    const int seconds = quick ? 2 : 5;
    const int yesRounds = quick ? 3 : 10;
    std::vector<double> escape, disk, yesGrowth, yesTotal, escapeToNext, idleAnswer;
    for (int i = 0; i < yesRounds; ++i) {
        const std::vector<double> f = childFigures({QStringLiteral("yes"), QString::number(seconds)});
        escape.push_back(f.at(0));
        disk.push_back(f.at(1) / MB);
        yesGrowth.push_back((f.at(3) - f.at(2)) / MB);
        yesTotal.push_back((f.at(3) - f.at(2) + f.at(1)) / MB);
        escapeToNext.push_back(f.at(4));
        idleAnswer.push_back(f.at(5));
    }
    const QByteArray yes = "yes " + QByteArray::number(seconds) + " s, Esc: ";
    bench::printRow((yes + "peak RSS over idle / budget").constData(), worst(yesGrowth), budget, 1.6, "MB");
    bench::printLimitRow((yes + "peak disk of the capture file").constData(), worst(disk), 64, "MB");
    bench::printRow((yes + "peak RSS + disk / budget").constData(), worst(yesTotal), budget, 1.6, "MB");
    bench::printFigureRow((yes + "offscreen Esc->idle, median of " + QByteArray::number(yesRounds)).constData(),
                          bench::median(escape), "ms");
    bench::printFigureRow((yes + "offscreen Esc->idle, worst of " + QByteArray::number(yesRounds)).constData(),
                          worst(escape), "ms");
    // The next line after Esc, beside the same line on the idle window.
    bench::printFigureRow((yes + "offscreen idle `echo next` painted").constData(), bench::median(idleAnswer), "ms");
    bench::printFigureRow((yes + "offscreen Esc->next line painted, median").constData(),
                          bench::median(escapeToNext), "ms");
    bench::printFigureRow((yes + "offscreen Esc->next line painted, worst").constData(), worst(escapeToNext), "ms");

    const int randomRounds = quick ? 1 : 3;
    std::vector<double> answer, randomGrowth, randomDisk, randomTotal;
    for (int i = 0; i < randomRounds; ++i) {
        const std::vector<double> f = childFigures({QStringLiteral("random")});
        answer.push_back(f.at(0));
        randomGrowth.push_back((f.at(2) - f.at(1)) / MB);
        randomDisk.push_back(f.at(3) / MB);
        randomTotal.push_back((f.at(2) - f.at(1) + f.at(3)) / MB);
    }
    // Within what a user takes for at once.
    bench::printLimitRow("1 GB urandom: end->next line answered", bench::median(answer), 100, "ms");
    bench::printRow("1 GB urandom: peak RSS over idle / budget", worst(randomGrowth), budget, 1.6, "MB");
    bench::printLimitRow("1 GB urandom: peak disk of the capture file", worst(randomDisk), 64, "MB");
    bench::printRow("1 GB urandom: peak RSS + disk / budget", worst(randomTotal), budget, 1.6, "MB");

    // One line of NUL bytes against the same line of letters, interleaved.
    const qint64 lineBytes = quick ? 30'000'000 : 100'000'000;
    std::vector<double> nulLine, letterLine;
    for (int i = 0; i < (quick ? 1 : 3); ++i) {
        letterLine.push_back(childFigures({QStringLiteral("line"), QString::number(lineBytes), QStringLiteral("letters")}).at(0));
        nulLine.push_back(childFigures({QStringLiteral("line"), QString::number(lineBytes), QStringLiteral("nul")}).at(0));
    }
    const QByteArray line = QByteArray::number(lineBytes / 1'000'000) + " MB line: ";
    bench::printRow((line + "NUL bytes vs letters, painted").constData(), bench::median(nulLine),
                    bench::median(letterLine), 3.0, "ms");

    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    return runParent(argc, argv, argc > 1 && std::strcmp(argv[1], "--quick") == 0);
}
