#pragma once

#include <QtGlobal>

namespace runner {

// The most output the pane holds: 256 MiB of memory, counted as the text's
// bytes and four bytes for each line, the line's entry in the pane's table.
// Output past it is not kept.
inline constexpr qsizetype kOutputBudget = qsizetype(256) << 20;
inline constexpr qsizetype kLineCost = 4;

} // namespace runner
