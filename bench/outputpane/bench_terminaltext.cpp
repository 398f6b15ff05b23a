// Output read as a terminal shows it, against the same lines plain, and a
// progress line rewritten a million times. Run on the offscreen platform:
//   model   the pane's text model alone: the output set whole, and appended
//           in 64 KiB pieces as the live capture hands it over;
//   window  Enter on a real Form1 (`cat` of the output in a file) until the
//           pane has repainted, plain and coloured in turn, medians.
// Cases: 6 million lines with a colour and a reset each (as ls, compilers
// and loggers colour), the same lines with grep -n --color=always's dozen
// sequences (the model only: in the window they pass the output budget),
// 1 million rewrites of one progress line; in the window also 5 million
// lines as grep --color=always writes a match (four sequences a line) against
// the same text plain, in time, in the memory the pane holds and in what
// stays after the next command, and three hostile rewrites of a long line
// against 24 MB of plain output, with the longest time the window's thread
// went without its events. --quick takes a tenth of the lines and one window
// round.
#include "formfixture.h"
#include "procstat.h"
#include "table.h"

#include "pane/outputpane.h"
#include "panetext/panetext.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr qsizetype kPiece = 64 * 1024;
constexpr double kMB = 1024.0 * 1024.0;

using LineMaker = std::function<void(QByteArray &, int)>;

QByteArray lines(int count, const LineMaker &make)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        make(bytes, i);
    return bytes;
}

// Short lines, so that 6 million of them, coloured, stay within the pane's
// budget for a command's output.
void plainLine(QByteArray &out, int i)
{
    out += "file.c:";
    out += QByteArray::number(i);
    out += ": unused\n";
}

void colouredLine(QByteArray &out, int i)
{
    out += "\x1b[1mfile.c:";
    out += QByteArray::number(i);
    out += ":\x1b[0m unused\n";
}

void grepLine(QByteArray &out, int i)
{
    out += "\x1b[35m\x1b[Kfile.c\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K\x1b[32m\x1b[K";
    out += QByteArray::number(i);
    out += "\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K \x1b[01;31m\x1b[Kunused\x1b[m\x1b[K\n";
}

// As grep --color=always marks a match: four sequences a line.
void grepMatchLine(QByteArray &out, int i)
{
    out += "static int \x1b[01;31m\x1b[Kunused\x1b[m\x1b[K = ";
    out += QByteArray::number(i);
    out += ";\n";
}

void grepMatchPlainLine(QByteArray &out, int i)
{
    out += "static int unused = ";
    out += QByteArray::number(i);
    out += ";\n";
}

// Edits of a long current line that must cost what they change.
QByteArray eraseToCursorAgain()
{
    return QByteArray(1000000, 'x') + "\b\b" + QByteArray("\x1b[1K").repeated(10000) + '\n';
}

QByteArray gradientBar()
{
    QByteArray frames;
    for (int frame = 0; frame < 2000; ++frame) {
        frames += '\r';
        for (int cell = 0; cell < 1000; ++cell)
            frames += "\x1b[38;5;" + QByteArray::number((cell + frame) % 256) + "m#";
    }
    return frames + "\x1b[0m\n";
}

QByteArray tabsOverTheEnd()
{
    return QByteArray(1000000, 'x') + '\t' + QByteArray("\b\t").repeated(10000) + '\n';
}

QByteArray progressLine(int rewrites)
{
    QByteArray bytes = "downloading\n";
    for (int i = 0; i < rewrites; ++i)
        bytes += "\r\x1b[32m" + QByteArray::number(i / (rewrites / 100)) + "%\x1b[0m " + QByteArray::number(i);
    return bytes + '\n';
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1.0e6;
}

struct ModelFigures
{
    double whole = 0;
    double pieces = 0;
    qsizetype shownBytes = 0;
    qsizetype runs = 0;
    qsizetype runBytes = 0;
};

ModelFigures timeModel(const QByteArray &output)
{
    ModelFigures figures;
    std::vector<double> whole, pieces;
    for (int round = 0; round < 3; ++round) {
        panetext::PaneText text;
        // A copy, so that setting the text whole owns its bytes as the pane does.
        QByteArray copy = output;
        copy.detach();
        whole.push_back(millisecondsOf([&] { text.setUtf8(std::move(copy)); }));
        panetext::PaneText grown;
        pieces.push_back(millisecondsOf([&] {
            for (qsizetype at = 0; at < output.size(); at += kPiece)
                grown.append(QByteArrayView(output).sliced(at, std::min(kPiece, output.size() - at)));
        }));
        figures.shownBytes = grown.size();
        figures.runs = grown.styleRuns().count();
        figures.runBytes = grown.styleRuns().storedBytes();
    }
    figures.whole = bench::median(whole);
    figures.pieces = bench::median(pieces);
    return figures;
}

double enterAndPaint(windows::Form1 &form, const QString &line, double *longestStall = nullptr)
{
    form.Combo1->setEditText(line);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // A timer every 5 ms: the longest gap between its ticks is the longest
    // the window's thread left its events (Esc among them) waiting.
    QElapsedTimer sinceTick;
    double stall = 0;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1.0e6);
        sinceTick.start();
    });
    sinceTick.start();
    ticks.start();
    const double elapsed = millisecondsOf([&] {
        QCoreApplication::sendEvent(form.Combo1, &press);
        WaitForCommand(form);
        form.Text2->viewport()->repaint();
    });
    if (longestStall)
        *longestStall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1.0e6);
    return elapsed;
}

// Resident memory once a line has run and what it freed has gone.
qint64 residentAfter(windows::Form1 &form, const QString &line)
{
    enterAndPaint(form, line);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return bench::residentBytes();
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void printModelRows(const char *name, const ModelFigures &figures, const ModelFigures &plain, double target)
{
    bench::printRow((QByteArray(name) + ": model, set whole").constData(), figures.whole, plain.whole, target, "ms");
    bench::printRow((QByteArray(name) + ": model, 64 KiB pieces").constData(), figures.pieces, plain.pieces, target,
                    "ms");
}

// In a fresh process: the memory the pane holds after `cat path`, and what
// stays of it after `echo hi`, in MB above the idle window.
int childMemory(int argc, char *argv[], const QString &path)
{
    QApplication app(argc, argv);
    FormFixture window;
    windows::Form1 &form = window.form();
    const qint64 idle = residentAfter(form, QStringLiteral("true"));
    const qint64 held = residentAfter(form, QStringLiteral("cat ") + path);
    const qint64 after = residentAfter(form, QStringLiteral("echo hi"));
    std::printf("%f %f\n", (held - idle) / kMB, (after - idle) / kMB);
    return 0;
}

std::pair<double, double> memoryOf(const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-memory"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("the memory child failed");
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--child-memory") == 0)
        return childMemory(argc, argv, QString::fromLocal8Bit(argv[2]));
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QApplication app(argc, argv);
    const int count = quick ? 600'000 : 6'000'000;
    const int rewrites = quick ? 100'000 : 1'000'000;
    const QByteArray plain = lines(count, plainLine);
    const QByteArray coloured = lines(count, colouredLine);
    const QByteArray grep = lines(count, grepLine);
    const QByteArray progress = progressLine(rewrites);
    std::printf("%d lines: plain %.1f MB, coloured %.1f MB, grep -n --color %.1f MB; progress line %d rewrites, %.1f MB\n",
                count, plain.size() / kMB, coloured.size() / kMB, grep.size() / kMB, rewrites, progress.size() / kMB);

    const ModelFigures plainModel = timeModel(plain);
    const ModelFigures colouredModel = timeModel(coloured);
    const ModelFigures grepModel = timeModel(grep);
    if (colouredModel.shownBytes != plainModel.shownBytes || grepModel.shownBytes != plainModel.shownBytes) {
        std::fprintf(stderr, "shown texts differ: %lld %lld %lld\n", static_cast<long long>(plainModel.shownBytes),
                     static_cast<long long>(colouredModel.shownBytes), static_cast<long long>(grepModel.shownBytes));
        return 1;
    }
    printModelRows("coloured lines vs plain", colouredModel, plainModel, 2.0);
    printModelRows("grep --color lines vs plain", grepModel, plainModel, 0);
    std::printf("  style runs: coloured %lld (%.1f MB), grep --color %lld (%.1f MB), plain %lld\n",
                static_cast<long long>(colouredModel.runs), colouredModel.runBytes / kMB,
                static_cast<long long>(grepModel.runs), grepModel.runBytes / kMB,
                static_cast<long long>(plainModel.runs));

    {
        panetext::PaneText text;
        const qint64 before = bench::residentBytes();
        const double oneByOne = millisecondsOf([&] {
            text.append("downloading\n");
            for (int i = 0; i < rewrites; ++i)
                text.append("\r\x1b[32m" + QByteArray::number(i / (rewrites / 100)) + "%\x1b[0m "
                            + QByteArray::number(i));
            text.append("\n");
        });
        const double grown = (bench::residentBytes() - before) / kMB;
        const ModelFigures progressModel = timeModel(progress);
        bench::printLimitRow("progress line: model, one append per rewrite", oneByOne, quick ? 200 : 2000, "ms");
        bench::printLimitRow("progress line: model, 64 KiB pieces", progressModel.pieces, quick ? 100 : 1000, "ms");
        bench::printLimitRow("progress line: shown text", double(text.size()), 64, "B");
        bench::printLimitRow("progress line: memory grown while rewritten", grown, 1, "MB");
    }

    FormFixture window;
    windows::Form1 &form = window.form();
    form.Text2->viewport()->repaint();
    const QString folder = window.workFolder();
    const QString cat = QStringLiteral("cat ");
    const QString plainFile = cat + writeFile(folder, QStringLiteral("plain.txt"), plain);
    const QString colouredFile = cat + writeFile(folder, QStringLiteral("coloured.txt"), coloured);
    const QString progressFile = cat + writeFile(folder, QStringLiteral("progress.txt"), progress);
    std::vector<double> plainTimes, colouredTimes, progressTimes;
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        plainTimes.push_back(enterAndPaint(form, plainFile));
        colouredTimes.push_back(enterAndPaint(form, colouredFile));
        if (form.Text2->utf8().size() != plainModel.shownBytes)
            qFatal("the window shows %lld bytes", static_cast<long long>(form.Text2->utf8().size()));
        progressTimes.push_back(enterAndPaint(form, progressFile));
    }
    bench::printRow("coloured lines vs plain: Enter->painted", bench::median(colouredTimes), bench::median(plainTimes),
                    2.0, "ms");
    bench::printLimitRow("progress line: Enter->painted", bench::median(progressTimes), quick ? 200 : 1000, "ms");
    bench::printLimitRow("progress line: shown text in the window", double(form.Text2->utf8().size()), 64, "B");

    {
        // grep --color=always, four sequences a line, against its text plain.
        const int matches = quick ? 500'000 : 5'000'000;
        const QString grepPath = writeFile(folder, QStringLiteral("grep4.txt"), lines(matches, grepMatchLine));
        const QString grepPlainPath =
            writeFile(folder, QStringLiteral("grep4plain.txt"), lines(matches, grepMatchPlainLine));
        std::vector<double> grepTimes, grepPlainTimes;
        for (int round = 0; round < (quick ? 1 : 3); ++round) {
            grepPlainTimes.push_back(enterAndPaint(form, cat + grepPlainPath));
            grepTimes.push_back(enterAndPaint(form, cat + grepPath));
        }
        const auto [grepHeld, grepLeft] = memoryOf(grepPath);
        const auto [plainHeld, plainLeft] = memoryOf(grepPlainPath);
        bench::printRow("grep --color (4 a line) vs plain: Enter->painted", bench::median(grepTimes),
                        bench::median(grepPlainTimes), 2.0, "ms");
        bench::printRow("grep --color (4 a line) vs plain: memory held", grepHeld, plainHeld, 1.3, "MB");
        bench::printLimitRow("grep --color (4 a line): left after echo hi", grepLeft, 5, "MB");
        bench::printLimitRow("plain of it: left after echo hi", plainLeft, 5, "MB");
    }

    {
        // Hostile rewrites of a long line: each within twice the time of
        // 24 MB plain and a second, the thread never away for 100 ms.
        QByteArray plainBytes24 = plain;
        while (plainBytes24.size() < 24 * 1024 * 1024)
            plainBytes24 += plain;
        plainBytes24.truncate(24 * 1024 * 1024);
        const QString plain24 = cat + writeFile(folder, QStringLiteral("plain24.txt"), plainBytes24);
        std::vector<double> plainTimes24;
        for (int round = 0; round < (quick ? 1 : 3); ++round)
            plainTimes24.push_back(enterAndPaint(form, plain24));
        const double limit = 2 * bench::median(plainTimes24) + 1000;
        const std::pair<const char *, QByteArray> cases[] = {
            {"erase to the cursor again", eraseToCursorAgain()},
            {"gradient bar redrawn", gradientBar()},
            {"tabs over the end", tabsOverTheEnd()},
        };
        for (const auto &[name, bytes] : cases) {
            const QString file = cat + writeFile(folder, QStringLiteral("hostile.txt"), bytes);
            std::vector<double> times, stalls;
            for (int round = 0; round < (quick ? 1 : 3); ++round) {
                double stall = 0;
                times.push_back(enterAndPaint(form, file, &stall));
                stalls.push_back(stall);
            }
            const ModelFigures model = timeModel(bytes);
            bench::printLimitRow((QByteArray(name) + ": model, 64 KiB pieces").constData(), model.pieces, limit, "ms");
            bench::printLimitRow((QByteArray(name) + ": Enter->painted").constData(), bench::median(times), limit,
                                 "ms");
            bench::printLimitRow((QByteArray(name) + ": longest stall").constData(), bench::median(stalls), 100, "ms");
        }
    }
    return 0;
}
