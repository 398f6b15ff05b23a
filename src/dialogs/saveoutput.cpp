#include "dialogs/saveoutput.h"

#include "platform/filereplace.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace dialogs {

namespace {

// A new output file is made as any program makes one: readable by all, less
// the umask.
constexpr mode_t kNewFileMode = 0666;

} // namespace

bool WriteOutputFile(QWidget *messageParent, const QString &path, const QByteArray &bytes)
{
    const int error = platform::ReplaceFileContent(path, bytes, kNewFileMode);
    if (error == 0)
        return true;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("dialogs", "ファイルを保存する"),
                    QCoreApplication::translate("dialogs", "'%1' に保存できませんでした。").arg(path) + QLatin1Char('\n')
                        + qt_error_string(error),
                    QMessageBox::Ok, messageParent);
    box.setObjectName(QStringLiteral("saveFailedMessage"));
    box.exec();
    return false;
}

} // namespace dialogs
