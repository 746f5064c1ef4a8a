// By day the sun stands high in the right margin, where neither the character
// (standing on the bottom edge of a margin) nor the central content covers it;
// no cloud passes in front of it and at night nothing of it shows. The moon's
// halo and the sun stay clear of an illustration's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "overlay/break_screen.hpp"
#include "content/questions.hpp"
#include "render/frame.hpp"
#include "render/moon_halo.hpp"
#include "render/recording_painter.hpp"
#include "render/sky_scene.hpp"
#include "render/sprite.hpp"

namespace kalmeo {
namespace sun_place_test {

using test::paintCall;
using test::recordingPainter;

// A fixed UTC start shared by every case.
const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

bool intersects(rectF a, rectF b) {
    // A mirrored drawing has a negative width; it is turned into the same area with a positive
    // width before comparing.
    auto norm = [](rectF r) {
        if (r.W < 0) r = {r.X + r.W, r.Y, -r.W, r.H};
        return r;
    };
    a = norm(a);
    b = norm(b);
    // Strict comparisons: rectangles that only touch do not intersect.
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

TEST(SunPlace, NothingCoversTheSunByDay) {
    struct screenCase {
        float w, h, d;
    };
    sprite* sun = loadSprite("assets/ciel/soleil.png");
    ASSERT_NE(sun, nullptr);
    // Screen sizes with a display scale, from 1024×768 up to 4K at scale 2.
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
        // The character is taken as the first image other than the sun whose top lies below 30 %
        // of the height.
        for (const auto& call : images) {
            if (call.pic == sun) sunCall = &call;
            else if (!character && call.r.Y > 0.3f * c.h) character = &call;
        }
        ASSERT_NE(sunCall, nullptr);
        ASSERT_NE(character, nullptr);
        EXPECT_FALSE(intersects(sunCall->r, character->r));
        // The layout is worked out again from the same inputs to get the margin width e and the
        // unit u.
        const breakLayout L = layoutBreak(p, b, t0 + 20s, c.w, c.h, c.d);
        // The sun's left edge must be at least 28 units to the right of where the right margin
        // begins.
        EXPECT_GE(sunCall->r.X, c.w - L.e + 28 * L.u) << "right of the central content";
        EXPECT_LE(sunCall->r.Y + sunCall->r.H, 0.3f * c.h) << "in the upper part of the sky";
        EXPECT_GE(sunCall->r.Y, 0);
    }
}

// A text of the content with a picture, the one of the longest caption: the tallest frame.
std::string textWithPicture() {
    std::string best;
    std::size_t length = 0;
    // Only pictures whose file exists are considered, and a tie keeps the first one found.
    for (const auto& [text, pic] : pictures())
        if (hasPictureFile(pic) && pic.caption.size() > length) best = text, length = pic.caption.size();
    return best;
}

// The distance from a point to a rectangle, 0 inside it.
float distanceTo(rectF r, float x, float y) {
    // Each gap is the distance past whichever side the point lies beyond, 0 within the span: for a
    // rectangle from X = 0 to 10, x = 13 gives dx = 3.
    const float dx = std::max({r.X - x, 0.0f, x - (r.X + r.W)}), dy = std::max({r.Y - y, 0.0f, y - (r.Y + r.H)});
    return std::hypot(dx, dy);
}

TEST(SunPlace, NoCloudBeforeTheSunAndNoPictureOnTheMoonsHaloOverManyBreaks) {
    struct screenCase {
        float w, h, d;
    };
    sprite* sun = loadSprite("assets/ciel/soleil.png");
    sprite* cloud = loadSprite("assets/ciel/nuage.png");
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(cloud, nullptr);
    const std::string text = textWithPicture();
    ASSERT_FALSE(text.empty());
    int sunsSeen = 0, cloudsOverSun = 0, haloChecks = 0;
    for (const auto& c : {screenCase{1920, 1080, 1}, screenCase{1366, 768, 1.25f}, screenCase{1280, 720, 1},
                          screenCase{1024, 768, 1}, screenCase{3840, 2160, 2}})
        for (int seed = 0; seed < 24; ++seed)
            for (bool byDay : {true, false}) {
                SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " @" << c.d << " graine " << seed
                                                  << (byDay ? " jour" : " nuit"));
                // Seeds 7919 s apart give each break a different start, and with it a different
                // stage and sky.
                const instant start = t0 + std::chrono::seconds(seed * 7919);
                breakState b = newBreakState(start, 5min, Card{"savoir", text, ""});
                b.daytime = byDay;
                b.character = true;
                // One frame every 23 s over the five minutes: 0 to 299 s, 14 frames.
                for (int sec = 0; sec < 300; sec += 23) {
                    const instant now = start + std::chrono::seconds(sec);
                    recordingPainter p;
                    drawBreak(p, b, now, true, c.w, c.h, c.d);
                    const breakLayout L = layoutBreak(p, b, now, c.w, c.h, c.d);
                    // The sky placement gives the moon's centre and radius for the halo check.
                    const skyPlacement at = placeSky(c.w, c.h, L.u, L.cx, L.half, L.ringTop, L.day);
                    const std::vector<paintCall> images = p.of("image");
                    // The illustration's frame: its paper in a side margin.
                    std::optional<rectF> frame;
                    // The frame is the rectangle painted in the frame's paper colour, widened by
                    // fixed multiples of k on each side; if there are several, the last one drawn
                    // is kept.
                    for (const auto& call : p.of("rect"))
                        if (call.colour == framePaper) {
                            const float k = 0.26f * 0.62f * L.u;
                            frame = rectF{call.r.X - 110 * k, call.r.Y - 118 * k, call.r.W + 221 * k, call.r.H + 244 * k};
                        }
                    const auto sunAt = std::find_if(images.begin(), images.end(), [&](const paintCall& k) { return k.pic == sun; });
                    if (!byDay) {
                        EXPECT_EQ(sunAt, images.end()) << "no sun at night";
                        for (const auto& k : images)
                            if (k.pic == cloud) {
                                EXPECT_LT(k.r.Y, 0.5f * c.h) << "no cloud on the bottom edge at night";
                            }
                        // The halo is checked only when the moon's radius exceeds 12 units.
                        if (frame && at.moonR > 12 * L.u) {
                            ++haloChecks;
                            EXPECT_GE(distanceTo(*frame, at.moonX, at.moonY), moonHaloReach * at.moonR) << sec << " s";
                        }
                        continue;
                    }
                    ASSERT_NE(sunAt, images.end());
                    ++sunsSeen;
                    const rectF s = sunAt->r;
                    // Only clouds drawn after the sun are painted over it; earlier ones lie behind
                    // it.
                    for (auto k = sunAt + 1; k != images.end(); ++k)
                        if (k->pic == cloud && intersects(k->r, s)) ++cloudsOverSun;
                    if (frame) {
                        EXPECT_FALSE(intersects(*frame, s)) << "the picture covers the sun at " << sec << " s";
                    }
                }
            }
    // The lower bounds make sure that enough suns and halos were actually checked for the zero
    // count to mean something.
    EXPECT_EQ(cloudsOverSun, 0);
    EXPECT_GT(sunsSeen, 100);
    EXPECT_GT(haloChecks, 50) << "the picture often stands on the moon's side";
}

}  // namespace sun_place_test
}  // namespace kalmeo
