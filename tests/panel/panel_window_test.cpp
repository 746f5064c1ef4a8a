#include <gtest/gtest.h>

#include "panel/panel_window.hpp"

namespace kalmeo {
namespace panel_window_test {

TEST(PanelPlacement, FitsTheWorkAreaAtTheSystemScale) {
    struct row {
        float dpi;
        int left, top, width, height;
        panelPlacement expected;
    } rows[] = {
        {96, 0, 0, 1000, 700, {16, 24, 968, 652, 380, 480}},
        {144, 0, 0, 3840, 2100, {960, 390, 1920, 1320, 570, 720}},
        {96, 0, 0, 1920, 1040, {320, 80, 1280, 880, 380, 480}},
        // A work area that does not start at the origin (task bar on the left or top).
        {96, 60, 40, 1860, 1040, {350, 120, 1280, 880, 380, 480}},
        // Unknown DPI counts as 96; 120 DPI scales by 1.25 and truncates.
        {0, 0, 0, 1000, 700, {16, 24, 968, 652, 380, 480}},
        {120, 0, 0, 1366, 728, {20, 30, 1326, 668, 475, 600}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(placePanel(r.dpi, r.left, r.top, r.width, r.height), r.expected) << r.dpi << " " << r.width;
}

TEST(PanelSlot, ClaimShowRelease) {
    panelSlot slot;
    EXPECT_EQ(slot.window(), 0u);
    EXPECT_TRUE(slot.claim());
    EXPECT_FALSE(slot.claim()) << "opening";
    EXPECT_EQ(slot.window(), 0u) << "nothing to bring forward yet";
    slot.shown(0x1234);
    EXPECT_FALSE(slot.claim());
    EXPECT_EQ(slot.window(), 0x1234u);
    slot.release();
    EXPECT_TRUE(slot.claim());
}

}  // namespace panel_window_test
}  // namespace kalmeo
