#include "dialogs/saveoutput.h"

#include <QMessageBox>
#include <QSaveFile>

namespace dialogs {

namespace {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

bool WriteOutputFile(QWidget *messageParent, const QString &path, const QByteArray &bytes)
{
    const QString reason = writeFile(path, bytes);
    if (reason.isNull())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ファイルを保存する"),
                    QStringLiteral("'") + path + QStringLiteral("' に保存できませんでした。\n") + reason,
                    QMessageBox::Ok, messageParent);
    box.setObjectName(QStringLiteral("saveFailedMessage"));
    box.exec();
    return false;
}

} // namespace dialogs
