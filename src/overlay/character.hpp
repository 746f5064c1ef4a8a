#pragma once
// The character at the bottom of a side margin of the break screen. Its decisions
// (pose, stage plan, offset) are methods of breakState; this draws it.
#include <array>
#include <string_view>

#include "overlay/break_state.hpp"
#include "render/painter.hpp"

namespace kalmeo {

// Poses chosen one after the other by successive right answers.
inline constexpr std::array<std::string_view, 5> rightAnswerPoses{"joie", "pouce", "victoire", "cool", "paix"};

inline constexpr duration greetLength = 3s;
inline constexpr duration hopLength = 260ms;
inline constexpr duration riseLength = 800ms;
inline constexpr duration sinkLength = 450ms;
inline constexpr duration boredLength = 1500ms;  // after a wrong answer, before the idea
inline constexpr std::uint64_t stageSeed = 24231;
// Every pose is drawn on a canvas this many design pixels tall; its picture may
// hold more pixels, and its width follows in proportion.
inline constexpr float poseDesignHeight = 330;

// Draws the current pose standing on the bottom edge of its margin, e being the
// inner edge of the side margins; nothing when the pose is missing or the margin
// is too narrow.
void drawCharacter(painter& p, const breakState& state, instant now, float w, float h, float u, float e);

}  // namespace kalmeo
