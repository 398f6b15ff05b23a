#include "ui/form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>

int main(int argc, char *argv[])
{
    // Windows always has a ComSpec; children inherit it.
    if (!qEnvironmentVariableIsSet("ComSpec"))
        setenv("ComSpec", "/bin/sh", 1);
    // A Wayland compositor does not let a program place its own window, so
    // unless the user chose a platform, ask for X11 (XWayland on Wayland).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvel.Quorvel"));
    // The program speaks Japanese; so do the toolkit's own dialogs and menus
    // where Qt's translations are installed.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkitTexts);

    // The process ends inside the main window's closing handler; the forms
    // layer owns the window, so it is not destroyed here.
    auto *form = new Form1;
    form->show();
    return app.exec();
}
