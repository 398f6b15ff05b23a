#include "dialogs/label1_dblclick.h"

#include "dialogs/mod_opensavefile.h"
#include "platform/drives.h"
#include "ui/form1.h"

#include <exception>

namespace dialogs {

void Label1_DblClick(Form1 &form)
{
    QString path;
    try {
        const QString initialPath = platform::CurrentDirectory();
        const QString title = platform::CurrentDirectory();
        path = mod_OpenSaveFile::BrowseForFolder(&form, initialPath, title);
        if (!path.isEmpty()) {
            platform::ChangeDrive(path);
            platform::ChangeDirectory(path);
        }
        form.setDirectoryCaption(platform::CurrentDirectory());
    } catch (const std::exception &) {
        // The label keeps showing the directory it showed.
        form.setOutputText(QStringLiteral("'") + path + QStringLiteral("' フォルダーは使用できません"));
        form.setCommandText(QString());
    }
}

} // namespace dialogs
