#pragma once
// The settings panel's window, as far as it is the same on every system: the one
// word that says whether a panel is open, and where the window goes.
#include <atomic>
#include <cstdint>

namespace kalmeo {

// 0: no panel; 1: a panel is being opened; anything else: its window handle.
class panelSlot {
public:
    // Takes the slot for a new panel; false when one is opening or open.
    bool claim() {
        std::uintptr_t expected = 0;
        return word_.compare_exchange_strong(expected, opening);
    }
    // The open panel's window, or 0 while none is shown.
    std::uintptr_t window() const {
        std::uintptr_t w = word_.load();
        return w > opening ? w : 0;
    }
    void shown(std::uintptr_t handle) { word_.store(handle); }
    void claimed() { word_.store(opening); }
    void release() { word_.store(0); }

private:
    static constexpr std::uintptr_t opening = 1;
    std::atomic<std::uintptr_t> word_{0};
};

// The process's one panel.
panelSlot& panelHandle();

struct panelPlacement {
    int left = 0, top = 0, width = 0, height = 0;
    int minWidth = 0, minHeight = 0;
    bool operator==(const panelPlacement&) const = default;
};

// Size and place of the panel at the system's DPI, centred in the work area of
// the primary monitor (left, top, width, height).
panelPlacement placePanel(float systemDpi, int workLeft, int workTop, int workWidth, int workHeight);

inline constexpr char panelTitle[] = "Réglages · Kalmeo";
inline constexpr char setupTitle[] = "Installation · Kalmeo";

}  // namespace kalmeo
