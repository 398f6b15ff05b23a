#include "app/application.h"

#include "app/exitsave.h"
#include "app/fontnotes.h"
#include "app/imagethreads.h"
#include "app/sessionend.h"
#include "app/threadcheck.h"
#include "app/translations.h"
#include "platform/interpreter.h"
#include "version/project.h"
#include "windows/form1.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sysexits.h>

namespace app {

namespace {

void ignoreBrokenPipe(int) {}

void prepareProcess()
{
    // A write to a lost X connection fails rather than ends the process, so
    // Qt's own ending of it runs, and with it the saving of the state. A
    // handler rather than SIG_IGN: children start with the default again.
    struct sigaction action = {};
    action.sa_handler = ignoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
    platform::SetComSpecWhenUnset();
    KeepFontNotesQuiet();
    // A Wayland compositor does not let a program place its own window, so
    // unless the user chose a platform, ask for X11 (XWayland on Wayland).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int Run(int argc, char *argv[], const std::function<void(QWidget &mainWindow)> &created)
{
    if (!ThreadsCanBeMade()) {
        // A core application makes no thread, and lets the message be read
        // in the user's language.
        const QCoreApplication core(argc, argv);
        const Translations translations(platform::UserLanguage(),
                                        TranslationFolders(QCoreApplication::applicationDirPath()));
        const QByteArray name = argc > 0 ? QFile::encodeName(QFileInfo(QFile::decodeName(argv[0])).fileName())
                                         : QByteArray("quorvel");
        std::fprintf(stderr, "%s: %s\n", name.constData(), NoThreadMessage().toLocal8Bit().constData());
        return EX_OSERR;
    }
    prepareProcess();
    QApplication application(argc, argv);
    KeepImageWorkOnOneLastingThread();
    SessionEndSignals sessionEnd;
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_APP_ID));
    // Japanese, the program's own language, for a Japanese locale and for C;
    // English for any other. The toolkit's dialogs and menus speak the same.
    const Translations translations(platform::UserLanguage(),
                                    TranslationFolders(QCoreApplication::applicationDirPath()));

    // The forms layer owns the window, so it is not destroyed here.
    auto *form = new windows::Form1;
    QObject::connect(&sessionEnd, &SessionEndSignals::sessionEnds, form, [form] { form->EndSession(); });
    const SaveStateAtExit lastKnownState(*form);
    if (created)
        created(*form);
    form->show();
    return application.exec();
}

} // namespace app
