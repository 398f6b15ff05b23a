// The whole program, run as main() runs it, with its settings in a folder of
// the test's own, so that a test can end its session from outside.
//
//   app_child FOLDER                 prints "ready" once the window is shown
//   app_child FOLDER command [LINE]  prints "ready" while the command LINE
//                                    (default "sleep 30") entered in the
//                                    window runs
//   app_child FOLDER command-named [LINE]  the same, with the capture file
//                                    under a name, as on a file system that
//                                    cannot make one without
//   app_child FOLDER shown LINE      runs LINE in the window; once the pane
//                                    shows the mark "@end@", paints the
//                                    whole window, the pane at its top,
//                                    prints "shown", a line
//                                    break and the pane's text, and closes
//                                    the window
//   app_child FOLDER paint-limited   once shown, lowers its process limit
//                                    (ulimit -u) to 0 and prints "limited"
//                                    when no thread can be made any more;
//                                    then paints and converts large images,
//                                    prints "painted" and closes the window
//
// Each form's closing handler prints "queryunload NAME" as it begins; for
// Form1 a line "geometry OW OH CW CH TX TY PLATFORM" follows: its outer and
// client sizes in pixels, the twips to a pixel across and down, and the Qt
// platform it runs on.

#include "app/application.h"
#include "forms/forms.h"
#include "platform/tempfile.h"
#include "forms/twips.h"
#include "pane/outputpane.h"
#include "settings/applicationpath.h"
#include "windows/form1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void printNow(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text.constData(), size_t(text.size()));
}

void *doNothing(void *)
{
    return nullptr;
}

bool threadsCanBeMade()
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, doNothing, nullptr) != 0)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

void enterCommand(windows::Form1 &form, const QString &line)
{
    // Runs from the event loop, once Enter has started the command.
    QTimer::singleShot(0, [] { printNow("ready"); });
    form.Combo1->setEditText(line);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(form.Combo1, &enter);
}

// Runs line; waits for the pane to show the mark its output ends with, then
// paints the window, tells what the pane showed and closes the window.
void showOutput(windows::Form1 &form, const QString &line)
{
    auto *poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, &form, [poll, &form] {
        if (!form.Text2->text().contains(QLatin1String("@end@")))
            return;
        poll->stop();
        form.Text2->verticalScrollBar()->setValue(0);
        [[maybe_unused]] const QPixmap painted = form.grab();
        printNow("shown\n" + form.Text2->text().toUtf8());
        form.close();
    });
    poll->start(20);
    form.Combo1->setEditText(line);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(form.Combo1, &enter);
}

QByteArray geometryOf(const QWidget &window)
{
    return "geometry " + QByteArray::number(window.frameGeometry().width()) + ' '
           + QByteArray::number(window.frameGeometry().height()) + ' ' + QByteArray::number(window.width()) + ' '
           + QByteArray::number(window.height()) + ' ' + QByteArray::number(forms::TwipsPerPixelX()) + ' '
           + QByteArray::number(forms::TwipsPerPixelY()) + ' ' + QGuiApplication::platformName().toUtf8();
}

void paintWithoutThreads(windows::Form1 &form)
{
    const struct rlimit none = {0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) == 0 && !threadsCanBeMade())
        printNow("limited");
    form.resize(1920, 1200);
    const QImage window = form.grab().toImage();
    const QImage converted = window.convertToFormat(QImage::Format_RGB888);
    const QImage scaled = converted.scaled(3000, 2000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.isNull())
        printNow("painted");
    form.close();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const std::string mode = argc > 2 ? argv[2] : "";
    const QString line = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("sleep 30");
    if (mode == "command-named")
        platform::SetNamelessFilesForTesting(false);
    settings::SetApplicationFilePathForTesting(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/quorvel"));
    forms::SetUnloadObserver([](forms::Form *form, forms::UnloadPhase phase) {
        if (phase != forms::UnloadPhase::QueryUnloadBegins)
            return;
        printNow("queryunload " + form->Name().toUtf8());
        if (form->Name() == QLatin1String("Form1"))
            printNow(geometryOf(*form));
    });
    return app::Run(argc, argv, [mode, line](QWidget &mainWindow) {
        auto &form = static_cast<windows::Form1 &>(mainWindow);
        QTimer::singleShot(0, &form, [mode, line, &form] {
            if (mode == "command" || mode == "command-named")
                enterCommand(form, line);
            else if (mode == "shown")
                showOutput(form, line);
            else if (mode == "paint-limited")
                paintWithoutThreads(form);
            else
                printNow("ready");
        });
    });
}
