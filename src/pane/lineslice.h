#pragma once

#include "pane/stylepalette.h"

#include <QTextLayout>

#include <memory>
#include <unordered_map>

namespace panetext { class PaneText; }
class QFont;

namespace pane {

// One line laid out for display: the whole line when it is short, or only the
// part around a horizontal range when it is long. Ahead of a slice stand a
// few spaces so that its tab stops fall on the line's own grid of 8 columns.
struct LineSlice
{
    qsizetype line = -1;
    qsizetype begin = 0;         // bytes of the line that are laid out
    qsizetype end = 0;
    qsizetype firstColumn = 0;   // columns covered, for reuse while scrolling
    qsizetype lastColumn = 0;
    bool wholeLine = false;
    qreal x = 0;                 // the layout's origin in content coordinates
    int padding = 0;             // alignment spaces ahead of the text
    QTextLayout layout;

    // The byte offset before the character at the given index of the layout.
    qsizetype offsetAt(const panetext::PaneText &text, int index) const;
    // The layout index of the character at byte offset (clamped to the slice).
    int indexAt(const panetext::PaneText &text, qsizetype offset) const;
    qreal xOf(const panetext::PaneText &text, qsizetype offset) const;
    qsizetype offsetAtX(const panetext::PaneText &text, qreal contentX) const;
};

// Lays out lines of a PaneText in the pane's font, each run of a style in
// its colours and weight, and keeps the layouts of recently shown lines, so
// repainting the caret or the selection lays out nothing.
class LineLayouter
{
public:
    void setFont(const QFont &font);
    void setColors(const QColor &text, const QColor &background);
    void clear() { m_slices.clear(); }
    // Drops the layouts of line, whose text changed.
    void forget(qsizetype line) { m_slices.erase(line); }
    // Drops the layouts of line and every line after it.
    void forgetFrom(qsizetype line)
    {
        std::erase_if(m_slices, [line](const auto &entry) { return entry.first >= line; });
    }

    int lineHeight() const { return m_lineHeight; }
    qreal columnWidth() const { return m_columnWidth; }

    // A layout of line that covers content x positions [fromX, toX].
    const LineSlice &slice(const panetext::PaneText &text, qsizetype line, qreal fromX, qreal toX);
    // A layout of line that holds byte offset, with some room to either side.
    const LineSlice &sliceAround(const panetext::PaneText &text, qsizetype line, qsizetype offset, qreal room);

private:
    std::unique_ptr<LineSlice> layOut(const panetext::PaneText &text, qsizetype line, qsizetype firstColumn,
                                      qsizetype lastColumn) const;

    void applyStyles(const panetext::PaneText &text, LineSlice &slice) const;

    std::unique_ptr<QFont> m_font;
    pane::StylePalette m_palette;
    qreal m_columnWidth = 8;
    int m_lineHeight = 16;
    std::unordered_map<qsizetype, std::unique_ptr<LineSlice>> m_slices;
};

} // namespace pane
