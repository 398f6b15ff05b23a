/*
 * Lets the user pick a folder, makes it current and refreshes the label from the current
 * directory, on cancel too; a platform error on the way becomes a message and an empty command
 * box.
 */
#include "dialogs/label1_dblclick.h"

#include "dialogs/folderbrowserscreen.h"
#include "dialogs/mod_opensavefile.h"
#include "platform/drives.h"
#include "platform/error.h"

#include <QCoreApplication>

namespace dialogs {

void Label1_DblClick(FolderBrowserScreen &screen)
{
    // Declared outside the try so the message can name the folder; still empty if the failure came
    // before a choice.
    QString path;
    try {
        const QString initialPath = platform::CurrentDirectory();
        const QString title = platform::CurrentDirectory();
        path = mod_OpenSaveFile::BrowseForFolder(screen.browserOwner(), initialPath, title);
        if (!path.isEmpty()) {
            platform::ChangeDrive(path);
            platform::ChangeDirectory(path);
        }
        screen.setDirectoryCaption(platform::CurrentDirectory());
    } catch (const platform::Error &) {
        // The label keeps showing the directory it showed.
        screen.setOutputText(QCoreApplication::translate("dialogs", "'%1' フォルダーは使用できません").arg(path));
        screen.setCommandText(QString());
    }
}

} // namespace dialogs
