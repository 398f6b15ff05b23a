/*
 * Asks for a path first, then looks up the main window and hands its pane's bytes to the file
 * writer; without a path or a window nothing is written.
 */
#include "ui/menu/frmmenu.h"

#include "dialogs/mod_opensavefile.h"
#include "dialogs/saveoutput.h"
#include "platform/forms.h"
#include "settings/applicationpath.h"
#include "ui/form1.h"
#include "ui/outputpane/outputpane.h"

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
    // This is the object name that Form1's constructor sets.
    auto *form = qobject_cast<Form1 *>(platform::FindForm(QStringLiteral("Form1")));
    if (!form)
        return;
    // These bytes have been through toValidUtf8, so they can differ from the command's raw output.
    dialogs::WriteOutputFile(form, path, form->Text2->utf8());
}
