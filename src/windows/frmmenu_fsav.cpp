#include "windows/frmmenu.h"

#include "dialogs/mod_opensavefile.h"
#include "dialogs/saveoutput.h"
#include "screen/outputsource.h"
#include "settings/applicationpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace windows {

namespace {

bool isWritableFolder(const QString &folder)
{
    return !folder.isEmpty() && ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The application folder; where that cannot be written (an installed copy),
// the held folder if it can, else the home folder, so that the dialog's
// first proposal can be saved.
QString initialFolder(const screen::OutputSource *main)
{
    const QString application = settings::ApplicationFolder();
    if (isWritableFolder(application))
        return application;
    if (main && isWritableFolder(main->heldFolder()))
        return main->heldFolder();
    return QDir::homePath();
}

} // namespace

// Saves the output pane's text to a file chosen in the save dialog.
void frmMenu::fsav_Click()
{
    const mod_OpenSaveFile::FilterList filters{
        {QCoreApplication::translate("windows", "ﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")},
        {QCoreApplication::translate("windows", "すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")},
    };
    screen::OutputSource *main = m_mainWindow ? m_main : nullptr;
    const QString path = mod_OpenSaveFile::ShowSaveDialog(this, filters, initialFolder(main), QStringLiteral("*.txt"));
    if (path.isEmpty() || !m_mainWindow)
        return;
    dialogs::WriteOutputFile(m_main->messageOwner(), path, m_main->shownOutput());
}

} // namespace windows
