// By day the sun stands high in the right margin, where neither the character
// (standing on the bottom edge of a margin) nor the central content covers it.
#include <gtest/gtest.h>

#include "overlay/break_screen.hpp"
#include "render/recording_painter.hpp"
#include "render/sprite.hpp"

namespace kalmeo {
namespace {

using test::paintCall;
using test::recordingPainter;

const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

bool intersects(rectF a, rectF b) {
    auto norm = [](rectF r) {
        if (r.W < 0) r = {r.X + r.W, r.Y, -r.W, r.H};
        return r;
    };
    a = norm(a);
    b = norm(b);
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

TEST(SunPlace, NothingCoversTheSunByDay) {
    struct screenCase {
        float w, h, d;
    };
    sprite* sun = loadSprite("assets/ciel/soleil.png");
    ASSERT_NE(sun, nullptr);
    for (const auto& c : {screenCase{1920, 1080, 1}, screenCase{1920, 1080, 1.5f}, screenCase{1366, 768, 1.25f},
                          screenCase{1280, 720, 1}, screenCase{1024, 768, 1}, screenCase{3840, 2160, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " @" << c.d);
        breakState b = newBreakState(t0, 5min, Card{"proverbes", "Qui va lentement va loin.", "Proverbe"});
        b.daytime = true;
        b.character = true;
        b.stagePlan = {{t0, 1, 0.9f}};  // the character on the sun's side, pushed towards the edge
        recordingPainter p;
        drawBreak(p, b, t0 + 20s, true, c.w, c.h, c.d);
        const paintCall* sunCall = nullptr;
        const paintCall* character = nullptr;
        const std::vector<paintCall> images = p.of("image");  // the pointers below point into it
        for (const auto& call : images) {
            if (call.pic == sun) sunCall = &call;
            else if (!character && call.r.Y > 0.3f * c.h) character = &call;
        }
        ASSERT_NE(sunCall, nullptr);
        ASSERT_NE(character, nullptr);
        EXPECT_FALSE(intersects(sunCall->r, character->r));
        const breakLayout L = layoutBreak(p, b, t0 + 20s, c.w, c.h, c.d);
        EXPECT_GE(sunCall->r.X, c.w - L.e + 28 * L.u) << "right of the central content";
        EXPECT_LE(sunCall->r.Y + sunCall->r.H, 0.3f * c.h) << "in the upper part of the sky";
        EXPECT_GE(sunCall->r.Y, 0);
    }
}

}  // namespace
}  // namespace kalmeo
