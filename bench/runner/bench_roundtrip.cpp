// Microseconds per call for `true` and `echo hi`: the floor (floorcapture.h),
// Module1::RunCapturedCommand with its blocking wait, and Enter delivered to
// Combo1 of a real Form1 until ExecuteCommandLine has set the pane (and, in a
// second row, until the pane has also repainted). The three are interleaved
// so that drift of the machine hits all alike. --quick runs 30 rounds instead
// of 400. Run it on the offscreen platform.
#include "floorcapture.h"
#include "table.h"

#include "platform/drives.h"
#include "platform/forms.h"
#include "runner/module1.h"
#include "settings/applicationpath.h"
#include "ui/form1.h"
#include "ui/outputpane/outputpane.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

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

void pressEnter(Form1 &form, const QString &line)
{
    form.Combo1->setEditText(line);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(form.Combo1, &press);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int rounds = quick ? 30 : 400;
    qputenv("ComSpec", "/bin/sh");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    settings::SetApplicationFilePathForTesting(folder.filePath(QStringLiteral("quorvel")));
    platform::SetEndProcessHandler([] {});
    platform::ChangeDirectory(folder.path());
    auto *form = new Form1;
    form->show();
    QCoreApplication::processEvents();

    for (const char *line : {"true", "echo hi"}) {
        const QString text = QString::fromLatin1(line);
        const QByteArray bytes(line);
        std::vector<double> floor, runner, pane, painted;
        for (int warm = 0; warm < 5; ++warm) {
            bench::floorCapture(bytes);
            Module1::RunCapturedCommand(text);
            pressEnter(*form, text);
        }
        for (int round = 0; round < rounds; ++round) {
            floor.push_back(microseconds([&] { bench::floorCapture(bytes); }));
            runner.push_back(microseconds([&] { Module1::RunCapturedCommand(text); }));
            pane.push_back(microseconds([&] { pressEnter(*form, text); }));
            painted.push_back(microseconds([&] {
                pressEnter(*form, text);
                form->Text2->viewport()->repaint();
            }));
        }
        const double floorMedian = bench::median(floor);
        const QByteArray name(line);
        bench::printRow(("RunCapturedCommand `" + name + "`").constData(), bench::median(runner), floorMedian, 1.10,
                        "us");
        bench::printRow(("Enter->pane set `" + name + "`").constData(), bench::median(pane), floorMedian, 1.10, "us");
        bench::printRow(("Enter->pane painted `" + name + "`").constData(), bench::median(painted), floorMedian, 1.10,
                        "us");
    }
    delete form;
    for (platform::Form *f : platform::Forms())
        delete f;
    return 0;
}
