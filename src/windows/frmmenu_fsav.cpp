#include "windows/frmmenu.h"

#include "dialogs/mod_opensavefile.h"
#include "dialogs/saveoutput.h"
#include "forms/forms.h"
#include "settings/applicationpath.h"
#include "windows/savedoutput.h"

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
QString initialFolder(const SavedOutput *output)
{
    const QString application = settings::ApplicationFolder();
    if (isWritableFolder(application))
        return application;
    if (output && isWritableFolder(output->heldFolder()))
        return output->heldFolder();
    return QDir::homePath();
}

} // namespace

// Saves the output pane's text to a file chosen in the save dialog.
void frmMenu::fsav_Click()
{
    const mod_OpenSaveFile::FilterList filters{
        {QStringLiteral("ﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")},
        {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")},
    };
    auto *main = forms::FindForm(QStringLiteral("Form1"));
    const auto *output = dynamic_cast<const SavedOutput *>(main);
    const QString path = mod_OpenSaveFile::ShowSaveDialog(this, filters, initialFolder(output), QStringLiteral("*.txt"));
    if (path.isEmpty() || !output)
        return;
    dialogs::WriteOutputFile(main, path, output->savedOutputBytes());
}

} // namespace windows
