#pragma once

#include <QList>

namespace panetext {

// Every code point whose simple case folding is folded, itself included when
// it folds to itself.
QList<char32_t> codePointsFoldingTo(char32_t folded);

} // namespace panetext
