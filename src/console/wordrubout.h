#pragma once

#include <QStringView>

namespace console {

// Where Ctrl+W starts deleting, as readline's unix-word-rubout does: back
// over the blanks before caret, then back to the blank before the word.
qsizetype WordRubOutStart(QStringView text, qsizetype caret);

} // namespace console
