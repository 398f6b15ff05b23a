// `seq 1 N` for N = 150000, 1500000 and 15000000 (about 1, 11 and 124 MB).
// Each measurement runs in a fresh child process of this program:
//   --child pane N   Enter on a real Form1 until ExecuteCommandLine has set
//                    the pane and the pane has repainted;
//   --child floor N  the floor: the same line captured to a file by hand and
//                    read, no more (the pane keeps the bytes as they came).
// A child prints: microseconds, idle RSS, peak RSS (VmHWM), output bytes.
// The parent prints medians as table rows. --quick skips the 124 MB case and
// runs each case 3 times. --today PATH also runs PATH --child pane N, the
// same benchmark built from an earlier tree, interleaved, and prints the
// program's time against it. Run it on the offscreen platform.
#include "floorcapture.h"
#include "formfixture.h"
#include "procstat.h"
#include "table.h"

#include "pane/outputpane.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Sample
{
    double microseconds = 0;
    double idleBytes = 0;
    double peakBytes = 0;
    double outputBytes = 0;
};

void report(double microseconds, qint64 idle, qint64 output)
{
    std::printf("%.0f %lld %lld %lld\n", microseconds, static_cast<long long>(idle),
                static_cast<long long>(bench::peakResidentBytes()), static_cast<long long>(output));
    std::fflush(stdout);
    // The text is not torn down: only the figures matter.
    std::_Exit(0);
}

int runFloor(const QByteArray &line)
{
    const qint64 idle = bench::residentBytes();
    QElapsedTimer clock;
    clock.start();
    const QByteArray bytes = bench::floorCapture(line);
    const double elapsed = double(clock.nsecsElapsed()) / 1000.0;
    if (bytes.isEmpty())
        return 1;
    report(elapsed, idle, bytes.size());
    return 0;
}

int runPane(int argc, char *argv[], const QString &line)
{
    QApplication app(argc, argv);
    FormFixture window;
    windows::Form1 *form = &window.form();
    form->Text2->viewport()->repaint();
    const qint64 idle = bench::residentBytes();

    form->Combo1->setEditText(line);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::sendEvent(form->Combo1, &press);
    WaitForCommand(*form);
    form->Text2->viewport()->repaint();
    const double elapsed = double(clock.nsecsElapsed()) / 1000.0;
    report(elapsed, idle, form->Text2->utf8().size());
    return 0;
}

Sample runChild(const QString &mode, int last, const QString &program = QCoreApplication::applicationFilePath())
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--child"), mode, QString::number(last)});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 4) {
        std::fprintf(stderr, "child %s %d gave no figures\n", qPrintable(mode), last);
        std::exit(1);
    }
    return {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble()};
}

int runParent(int argc, char *argv[], bool quick, const QString &today)
{
    QCoreApplication app(argc, argv);
    struct Case
    {
        int last;
        int repeats;
    };
    std::vector<Case> cases{{150000, quick ? 3 : 7}, {1500000, quick ? 3 : 5}};
    if (!quick)
        cases.push_back({15000000, 3});
    constexpr double MB = 1024.0 * 1024.0;
    for (const Case &c : cases) {
        std::vector<double> floorTimes, paneTimes, todayTimes, growth;
        double outputBytes = 0;
        for (int i = 0; i < c.repeats; ++i) {
            const Sample floor = runChild(QStringLiteral("floor"), c.last);
            const Sample pane = runChild(QStringLiteral("pane"), c.last);
            if (!today.isEmpty())
                todayTimes.push_back(runChild(QStringLiteral("pane"), c.last, today).microseconds / 1000.0);
            floorTimes.push_back(floor.microseconds / 1000.0);
            paneTimes.push_back(pane.microseconds / 1000.0);
            growth.push_back((pane.peakBytes - pane.idleBytes) / MB);
            outputBytes = pane.outputBytes;
            if (pane.outputBytes != floor.outputBytes) {
                std::fprintf(stderr, "seq 1 %d: pane holds %.0f bytes, floor read %.0f\n", c.last, pane.outputBytes,
                             floor.outputBytes);
                return 1;
            }
        }
        const QByteArray name = "seq 1 " + QByteArray::number(c.last);
        bench::printRow((name + ": Enter->painted").constData(), bench::median(paneTimes),
                        bench::median(floorTimes), 2.0, "ms");
        if (!today.isEmpty())
            bench::printRow((name + ": Enter->painted vs today's build").constData(), bench::median(paneTimes),
                            bench::median(todayTimes), 1.10, "ms");
        // The drain's buffers, a few megabytes, weigh on small outputs; the
        // 124 MB output has the tighter target.
        bench::printRow((name + ": peak RSS over idle / output").constData(), bench::median(growth),
                        outputBytes / MB, c.last >= 15000000 ? 1.6 : 3.5, "MB");
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        const QByteArray line = "seq 1 " + QByteArray(argv[3]);
        if (std::strcmp(argv[2], "floor") == 0)
            return runFloor(line);
        return runPane(argc, argv, QString::fromLatin1(line));
    }
    bool quick = false;
    QString today;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--today") == 0 && i + 1 < argc)
            today = QString::fromLocal8Bit(argv[++i]);
    }
    return runParent(argc, argv, quick, today);
}
