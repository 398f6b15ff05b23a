#pragma once

#include <QtGlobal>

// The column grid of the pane: most characters take one column, East Asian
// wide characters two, combining marks and format characters none, and a tab
// advances to the next multiple of eight. Control characters show as one
// placeholder each.
namespace panetext::columns {

constexpr qsizetype kTabWidth = 8;

// The column a tab at column goes to: the next multiple of kTabWidth.
constexpr qsizetype nextTabStop(qsizetype column)
{
    return (column / kTabWidth + 1) * kTabWidth;
}

int widthOf(char32_t codePoint);
bool isControl(char32_t codePoint);

// Columns that bytes [begin, end) take when they start at column startColumn.
qsizetype advance(const char *begin, const char *end, qsizetype startColumn);

} // namespace panetext::columns
