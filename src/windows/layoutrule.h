#pragma once

#include <optional>

// The layout of the main window on every change of size, in twips.
namespace windows {

struct WindowExtent
{
    float outerWidth = 0;
    float outerHeight = 0;
    float clientHeight = 0;
    float paneTop = 0;
};

struct ControlExtent
{
    std::optional<float> width;      // of Label1, Combo1 and Text2; unset: keep
    std::optional<float> paneHeight; // of Text2; unset: keep
};

// Widths are the outer width less eightPixelsInTwips; a negative width is not
// set. The pane reaches the bottom of the client area, set only when that
// leaves it a positive height.
ControlExtent LayoutRule(const WindowExtent &window, int eightPixelsInTwips);

} // namespace windows
