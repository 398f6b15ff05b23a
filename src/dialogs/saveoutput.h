#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace dialogs {

// Writes bytes to path as they are, by platform::ReplaceFileContent: an
// existing file keeps its owner, mode and links, and is replaced only once all
// of the bytes are written where a rename can keep it. A failure is reported
// in a warning box over messageParent that names the path and the system's
// reason. Returns whether the file was written.
bool WriteOutputFile(QWidget *messageParent, const QString &path, const QByteArray &bytes);

} // namespace dialogs
