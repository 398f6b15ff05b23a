// Microseconds per call for `true` and `echo hi`: the floor (floorcapture.h),
// Module1::RunCapturedCommand with its blocking wait, and Enter delivered to
// Combo1 of a real Form1 until ExecuteCommandLine has set the pane (and, in a
// second row, until the pane has also repainted; these two are diagnoses
// without targets, as the outside benchmark times what a user sees). The three are interleaved
// so that drift of the machine hits all alike. --quick runs 30 rounds instead
// of 400. Run it on the offscreen platform.
#include "floorcapture.h"
#include "formfixture.h"
#include "table.h"

#include "console/commandconsole.h"
#include "forms/forms.h"
#include "pane/outputpane.h"
#include "platform/drives.h"
#include "platform/eventloopwait.h"
#include "runner/module1.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

double microseconds(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1000.0;
}

void typeLine(windows::Form1 &form, const QString &line)
{
    form.Combo1->setEditText(line);
}

void pressEnter(windows::Form1 &form)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(form.Combo1, &press);
}

// Where the time of one Enter goes: until the window starts waiting, the
// wait itself, and from its end until ExecuteCommandLine has returned.
struct Phases
{
    std::vector<double> before, wait, after;
};

// Diagnosis: the window's own steps of one Enter, each timed alone on the
// real Form1 (the history update, the busy state around the wait, and the
// updates of the pane, the label and the command box after it).
void diagnoseSteps(windows::Form1 &form, const QString &line, int rounds)
{
    std::vector<double> history, busy, pane, label, box;
    auto *wait = dynamic_cast<platform::EventLoopWait *>(form.commandWait());
    const QByteArray output = "hi\n";
    for (int round = 0; round < rounds; ++round) {
        typeLine(form, line);
        history.push_back(microseconds([&] { console::AddToHistory(form); }));
        busy.push_back(microseconds([&] {
            Q_EMIT wait->waitStarted();
            Q_EMIT wait->waitFinished();
        }));
        pane.push_back(microseconds([&] { form.commandOutput().setOutput(output, {}); }));
        label.push_back(microseconds([&] { form.setDirectoryCaption(platform::CurrentDirectory()); }));
        box.push_back(microseconds([&] { form.setCommandText(QString()); }));
        QCoreApplication::processEvents();
    }
    std::printf("  diagnosis: steps of the window alone (medians): AddToHistory %.1f us, busy begin+end %.1f us, "
                "setOutput %.1f us, label %.1f us, empty the box %.1f us\n",
                bench::median(history), bench::median(busy), bench::median(pane), bench::median(label),
                bench::median(box));
}

} // namespace

int main(int argc, char *argv[])
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int rounds = quick ? 30 : 400;
    QApplication app(argc, argv);
    FormFixture window;
    windows::Form1 *form = &window.form();

    for (const char *line : {"true", "echo hi"}) {
        const QString text = QString::fromLatin1(line);
        const QByteArray bytes(line);
        std::vector<double> floor, runner, looped, pane, painted;
        platform::EventLoopWait loopWait;
        Phases phases;
        qint64 started = -1, finished = -1;
        QElapsedTimer clock;
        auto *wait = dynamic_cast<platform::EventLoopWait *>(form->commandWait());
        const QMetaObject::Connection onStart =
            QObject::connect(wait, &platform::EventLoopWait::waitStarted, [&] { started = clock.nsecsElapsed(); });
        const QMetaObject::Connection onFinish =
            QObject::connect(wait, &platform::EventLoopWait::waitFinished, [&] { finished = clock.nsecsElapsed(); });
        for (int warm = 0; warm < 5; ++warm) {
            bench::floorCapture(bytes);
            Module1::RunCapturedCommand(text);
            typeLine(*form, text);
            pressEnter(*form);
        }
        for (int round = 0; round < rounds; ++round) {
            floor.push_back(microseconds([&] { bench::floorCapture(bytes); }));
            runner.push_back(microseconds([&] { Module1::RunCapturedCommand(text); }));
            looped.push_back(microseconds([&] { Module1::RunCapturedCommand(text, {.wait = &loopWait}); }));
            typeLine(*form, text);
            started = finished = -1;
            clock.start();
            pressEnter(*form);
            const double total = double(clock.nsecsElapsed()) / 1000.0;
            pane.push_back(total);
            if (started >= 0) {
                phases.before.push_back(double(started) / 1000.0);
                phases.wait.push_back(double(finished - started) / 1000.0);
                phases.after.push_back(total - double(finished) / 1000.0);
            }
            typeLine(*form, text);
            painted.push_back(microseconds([&] {
                pressEnter(*form);
                form->Text2->viewport()->repaint();
            }));
        }
        const double floorMedian = bench::median(floor);
        const QByteArray name(line);
        bench::printRow(("RunCapturedCommand `" + name + "`").constData(), bench::median(runner), floorMedian, 1.10,
                        "us");
        bench::printRow(("RunCapturedCommand+EventLoopWait `" + name + "`").constData(), bench::median(looped),
                        floorMedian, 1.10, "us");
        // Synthetic events on the offscreen platform: where the window's time
        // goes, not what a user sees; bench_outside times that.
        bench::printRow(("offscreen Enter->pane set `" + name + "`").constData(), bench::median(pane), floorMedian, 0,
                        "us");
        bench::printRow(("offscreen Enter->pane painted `" + name + "`").constData(), bench::median(painted),
                        floorMedian, 0, "us");
        std::printf("  Enter->pane `%s` in phases (medians, %zu of %d rounds waited): %.1f us until the wait, "
                    "%.1f us waiting, %.1f us after it\n",
                    line, phases.wait.size(), rounds, bench::median(phases.before), bench::median(phases.wait),
                    bench::median(phases.after));
        // Diagnosis: the same Enter with the window hidden, so the wait's event
        // loop has nothing to repaint.
        form->hide();
        std::vector<double> hidden, hiddenFloor;
        for (int round = 0; round < rounds; ++round) {
            hiddenFloor.push_back(microseconds([&] { bench::floorCapture(bytes); }));
            typeLine(*form, text);
            hidden.push_back(microseconds([&] { pressEnter(*form); }));
        }
        form->show();
        QCoreApplication::processEvents();
        std::printf("  diagnosis: Enter->pane `%s` with the window hidden: %.1f us (%.2fx the floor)\n", line,
                    bench::median(hidden), bench::median(hidden) / bench::median(hiddenFloor));
        QObject::disconnect(onStart);
        QObject::disconnect(onFinish);
    }
    diagnoseSteps(*form, QStringLiteral("true"), rounds);
    delete form;
    for (forms::Form *f : forms::Forms())
        delete f;
    return 0;
}
