/*
 * Opens the main window on a folder of the caller's: the environment, application path,
 * end-process handler and current directory are all set before the form is constructed. Nothing
 * here deletes the returned form.
 */
#include "privatewindow.h"

#include "platform/drives.h"
#include "platform/forms.h"
#include "settings/applicationpath.h"
#include "ui/form1.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace bench {

Form1 *openPrivateWindow(const QTemporaryDir &folder)
{
    qputenv("ComSpec", "/bin/sh");
    settings::SetApplicationFilePathForTesting(folder.filePath(QStringLiteral("quorvel")));
    platform::SetEndProcessHandler([] {});
    platform::ChangeDirectory(folder.path());
    auto *form = new Form1;
    form->show();
    QCoreApplication::processEvents();
    return form;
}

} // namespace bench
