/*
 * Holds the process's single panelSlot and works out the panel window's size and place from the
 * DPI and the work area.
 */
#include "panel/panel_window.hpp"

#include <algorithm>

namespace kalmeo {

panelSlot& panelHandle() {
    static panelSlot slot;
    return slot;
}

panelPlacement placePanel(float systemDpi, int workLeft, int workTop, int workWidth, int workHeight) {
    // A DPI of zero or below counts as 96, a scale of 1. Example at 144 DPI in a 1600-wide area:
    // width is min(1920, 1552) = 1552, left is workLeft + 24.
    float s = (systemDpi > 0 ? systemDpi : 96.0f) / 96.0f;
    auto scaled = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    panelPlacement p;
    p.width = std::min(scaled(1280), workWidth - scaled(32));
    p.height = std::min(scaled(880), workHeight - scaled(48));
    p.left = workLeft + (workWidth - p.width) / 2;
    p.top = workTop + (workHeight - p.height) / 2;
    p.minWidth = scaled(380);
    p.minHeight = scaled(480);
    return p;
}

}  // namespace kalmeo
