#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace dialogs {

// Writes bytes to path as they are, replacing the file only once all of them
// are written. A failure leaves any old file as it was and is reported in a
// warning box over messageParent that names the path and the system's reason.
// Returns whether the file was written.
bool WriteOutputFile(QWidget *messageParent, const QString &path, const QByteArray &bytes);

} // namespace dialogs
