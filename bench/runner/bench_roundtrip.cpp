// Microseconds per call for `true` and `echo hi`: the floor (floorcapture.h),
// Module1::RunCapturedCommand blocking its thread, the running command driven
// by an event loop, and Enter delivered to Combo1 of a real Form1 until the
// command's end has set the pane (and, in a second row, until the pane has
// also repainted; these two are diagnoses without targets, as the outside
// benchmark times what a user sees). The rounds are interleaved
// so that drift of the machine hits all alike. --quick runs 30 rounds instead
// of 400. Run it on the offscreen platform.
#include "floorcapture.h"
#include "formfixture.h"
#include "table.h"

#include "console/commandconsole.h"
#include "forms/forms.h"
#include "pane/outputpane.h"
#include "platform/drives.h"
#include "runner/module1.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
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

// Starts text and runs an event loop until its end.
void runInLoop(const QString &text, screen::CommandOutput &target)
{
    const auto command = Module1::RunCapturedCommand(text, target);
    QEventLoop loop;
    QObject::connect(command.get(), &runner::RunningCommand::finished, &loop, &QEventLoop::quit);
    if (command->isRunning())
        loop.exec();
}

class Discarded final : public screen::CommandOutput
{
public:
    void setOutput(QByteArray, const screen::OutputEnd &, QByteArrayView) override {}
    void beginOutput() override {}
    void appendOutput(QByteArrayView) override {}
    void endOutput(const screen::OutputEnd &, QByteArrayView) override {}
};

// Diagnosis: the window's own steps of one Enter, each timed alone on the
// real Form1 (the history update, and the updates of the pane, the label and
// the command box at a command's start and end).
void diagnoseSteps(windows::Form1 &form, const QString &line, int rounds)
{
    std::vector<double> history, pane, label, box;
    const QByteArray output = "hi\n";
    for (int round = 0; round < rounds; ++round) {
        typeLine(form, line);
        history.push_back(microseconds([&] { console::AddToHistory(form); }));
        pane.push_back(microseconds([&] { form.commandOutput().setOutput(output, {}); }));
        label.push_back(microseconds([&] { form.setDirectoryCaption(platform::CurrentDirectory()); }));
        box.push_back(microseconds([&] { form.setCommandText(QString()); }));
        QCoreApplication::processEvents();
    }
    std::printf("  diagnosis: steps of the window alone (medians): AddToHistory %.1f us, "
                "setOutput %.1f us, label %.1f us, empty the box %.1f us\n",
                bench::median(history), bench::median(pane), bench::median(label), bench::median(box));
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
        std::vector<double> floor, runner, looped, pane, painted, returned;
        Discarded discarded;
        for (int warm = 0; warm < 5; ++warm) {
            bench::floorCapture(bytes);
            Module1::RunCapturedCommand(text);
            typeLine(*form, text);
            pressEnter(*form);
            WaitForCommand(*form);
        }
        for (int round = 0; round < rounds; ++round) {
            floor.push_back(microseconds([&] { bench::floorCapture(bytes); }));
            runner.push_back(microseconds([&] { Module1::RunCapturedCommand(text); }));
            looped.push_back(microseconds([&] { runInLoop(text, discarded); }));
            typeLine(*form, text);
            QElapsedTimer clock;
            clock.start();
            pressEnter(*form);
            returned.push_back(double(clock.nsecsElapsed()) / 1000.0);
            WaitForCommand(*form);
            pane.push_back(double(clock.nsecsElapsed()) / 1000.0);
            typeLine(*form, text);
            painted.push_back(microseconds([&] {
                pressEnter(*form);
                WaitForCommand(*form);
                form->Text2->viewport()->repaint();
            }));
        }
        const double floorMedian = bench::median(floor);
        const QByteArray name(line);
        bench::printRow(("RunCapturedCommand `" + name + "`").constData(), bench::median(runner), floorMedian, 1.10,
                        "us");
        bench::printRow(("RunCapturedCommand in an event loop `" + name + "`").constData(), bench::median(looped),
                        floorMedian, 1.10, "us");
        // Synthetic events on the offscreen platform: where the window's time
        // goes, not what a user sees; bench_outside times that.
        bench::printRow(("offscreen Enter->pane set `" + name + "`").constData(), bench::median(pane), floorMedian, 0,
                        "us");
        bench::printRow(("offscreen Enter->pane painted `" + name + "`").constData(), bench::median(painted),
                        floorMedian, 0, "us");
        std::printf("  Enter `%s` returns after %.1f us (median): the command runs on in the event loop\n", line,
                    bench::median(returned));
        // Diagnosis: the same Enter with the window hidden, so the event loop
        // has nothing to repaint.
        form->hide();
        std::vector<double> hidden, hiddenFloor;
        for (int round = 0; round < rounds; ++round) {
            hiddenFloor.push_back(microseconds([&] { bench::floorCapture(bytes); }));
            typeLine(*form, text);
            hidden.push_back(microseconds([&] {
                pressEnter(*form);
                WaitForCommand(*form);
            }));
        }
        form->show();
        QCoreApplication::processEvents();
        std::printf("  diagnosis: Enter->pane `%s` with the window hidden: %.1f us (%.2fx the floor)\n", line,
                    bench::median(hidden), bench::median(hidden) / bench::median(hiddenFloor));
    }
    diagnoseSteps(*form, QStringLiteral("true"), rounds);
    delete form;
    for (forms::Form *f : forms::Forms())
        delete f;
    return 0;
}
