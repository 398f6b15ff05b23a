#include "windows/frmmenu.h"

#include "dialogs/mod_opensavefile.h"
#include "dialogs/saveoutput.h"
#include "forms/forms.h"
#include "settings/applicationpath.h"
#include "windows/savedoutput.h"

// Saves the output pane's text to a file chosen in the save dialog.
void frmMenu::fsav_Click()
{
    const mod_OpenSaveFile::FilterList filters{
        {QStringLiteral("ﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")},
        {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("*.*")},
    };
    const QString path =
        mod_OpenSaveFile::ShowSaveDialog(this, filters, settings::ApplicationFolder(), QStringLiteral("*.txt"));
    if (path.isEmpty())
        return;
    auto *main = platform::FindForm(QStringLiteral("Form1"));
    auto *output = dynamic_cast<SavedOutput *>(main);
    if (!output)
        return;
    dialogs::WriteOutputFile(main, path, output->savedOutputBytes());
}
