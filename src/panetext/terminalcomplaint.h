#pragma once

#include <QByteArrayView>

namespace panetext {

// Whether output, as the pane shows it (UTF-8 without escape sequences),
// ends in one of the complaints that programs print when they were given no
// terminal: among its last few lines that are not blank, a line holds one.
// Only the tail is read, however large the output.
bool EndsInTerminalComplaint(QByteArrayView output);

} // namespace panetext
