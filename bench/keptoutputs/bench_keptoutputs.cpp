// The outputs of the last commands kept in a real Form1, each case in a fresh
// child process of this program:
//   --child steps   twelve outputs of 10 MB (`cat` of a file), then Alt+Left
//                   to the oldest and Alt+Right back, each timed from the key
//                   until the pane and the bar have repainted;
//   --child memory  sixty outputs of 5 MB, the oldest dropped within the
//                   budget: the idle and the peak resident memory (VmHWM);
//   --child large   fifty outputs of 5 MB kept, then `seq 1 15000000`
//                   (124 MB) printed beside them: the same figures.
// A child prints its figures on one line; the parent prints table rows.
// --quick steps fewer times and leaves out the large command. Run it on the offscreen platform.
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
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

constexpr double MB = 1024.0 * 1024.0;

// A file of about bytes in lines of 100 bytes, in folder; its name.
QString writeOutputFile(const QString &folder, qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 100);
    for (qsizetype line = 0; text.size() < bytes; ++line) {
        QByteArray row = "line " + QByteArray::number(line).rightJustified(9, '0') + ' ';
        row += QByteArray(99 - row.size(), char('a' + line % 26));
        text += row + '\n';
    }
    const QString name = QDir(folder).filePath(QStringLiteral("output-%1.txt").arg(bytes));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::exit(1);
    return name;
}

double stepMilliseconds(windows::Form1 &form, Qt::Key key)
{
    QElapsedTimer clock;
    clock.start();
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : static_cast<QWidget *>(form.Combo1), key, Qt::AltModifier);
    form.Text2->viewport()->repaint();
    if (QWidget *bar = form.findChild<QWidget *>(QStringLiteral("outputBar")); bar && bar->isVisible())
        bar->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

int runSteps(int argc, char *argv[], int outputs)
{
    QApplication app(argc, argv);
    FormFixture window;
    windows::Form1 &form = window.form();
    const QString file = writeOutputFile(window.workFolder(), 10'000'000);
    for (int i = 0; i < outputs; ++i)
        window.enter(QStringLiteral("cat '%1'").arg(file));
    form.Combo1->setFocus();
    std::vector<double> older, newer;
    for (int i = 1; i < outputs; ++i)
        older.push_back(stepMilliseconds(form, Qt::Key_Left));
    const panetext::KeptOutputs *kept = form.Text2->keptOutputs();
    if (!kept || kept->count() != outputs || kept->shown() != 0) {
        std::fprintf(stderr, "the steps did not reach the oldest of %d outputs\n", outputs);
        std::_Exit(1);
    }
    for (int i = 1; i < outputs; ++i)
        newer.push_back(stepMilliseconds(form, Qt::Key_Right));
    if (!kept->showsNewest()) {
        std::fprintf(stderr, "the steps did not come back to the newest output\n");
        std::_Exit(1);
    }
    const double worst = std::max(*std::max_element(older.begin(), older.end()),
                                  *std::max_element(newer.begin(), newer.end()));
    std::printf("%f %f %f %lld\n", bench::median(older), bench::median(newer), worst,
                static_cast<long long>(form.Text2->utf8().size()));
    std::fflush(stdout);
    std::_Exit(0);
}

int runMemory(int argc, char *argv[], int outputs, bool thenLarge)
{
    QApplication app(argc, argv);
    FormFixture window;
    windows::Form1 &form = window.form();
    const QString file = writeOutputFile(window.workFolder(), 5'000'000);
    form.Text2->viewport()->repaint();
    const qint64 idle = bench::residentBytes();
    for (int i = 0; i < outputs; ++i)
        window.enter(QStringLiteral("cat '%1'").arg(file));
    if (thenLarge)
        window.enter(QStringLiteral("seq 1 15000000"));
    const panetext::KeptOutputs *kept = form.Text2->keptOutputs();
    std::printf("%lld %lld %d %lld\n", static_cast<long long>(idle),
                static_cast<long long>(bench::peakResidentBytes()), kept ? kept->count() : 0,
                static_cast<long long>(kept ? kept->cost() : 0));
    std::fflush(stdout);
    std::_Exit(0);
}

QList<double> runChild(const char *mode, int outputs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QLatin1String(mode), QString::number(outputs)});
    child.waitForFinished(-1);
    QList<double> figures;
    for (const QByteArray &field : child.readAllStandardOutput().simplified().split(' '))
        figures.append(field.toDouble());
    if (figures.size() != 4) {
        std::fprintf(stderr, "child %s gave no figures\n", mode);
        std::exit(1);
    }
    return figures;
}

int runParent(int argc, char *argv[], bool quick)
{
    QCoreApplication app(argc, argv);
    const QList<double> steps = runChild("steps", quick ? 4 : 12);
    bench::printLimitRow("10 MB outputs: Alt+Left->painted (median)", steps[0], 50, "ms");
    bench::printLimitRow("10 MB outputs: Alt+Right->painted (median)", steps[1], 50, "ms");
    bench::printLimitRow("10 MB outputs: slowest step", steps[2], 50, "ms");
    // More than the budget holds, quick or not, so that the oldest must go.
    const QList<double> memory = runChild("memory", 60);
    const double budget = double(runner::kOutputBudget) / MB;
    const double idle = memory[0] / MB;
    bench::printFigureRow("5 MB outputs: idle RSS", idle, "MB");
    bench::printFigureRow("60 outputs of 5 MB: kept", memory[2], "");
    bench::printFigureRow("5 MB outputs: kept cost", memory[3] / MB, "MB");
    bench::printLimitRow("60 outputs of 5 MB: peak RSS", memory[1] / MB,
                         1.6 * budget + idle, "MB");
    if (quick)
        return 0;
    const QList<double> large = runChild("large", 50);
    bench::printFigureRow("50 of 5 MB, then seq 1 15000000: kept", large[2], "");
    bench::printLimitRow("50 of 5 MB, then seq 1 15000000: peak RSS", large[1] / MB, 1.6 * budget + large[0] / MB,
                         "MB");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        const int outputs = std::atoi(argv[3]);
        if (std::strcmp(argv[2], "steps") == 0)
            return runSteps(argc, argv, outputs);
        return runMemory(argc, argv, outputs, std::strcmp(argv[2], "large") == 0);
    }
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    return runParent(argc, argv, quick);
}
