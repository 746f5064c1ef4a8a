// Measured on rendered frames, by day and by night, on the painted sky, the
// built-in landscape and a near-white photo: the texts read at least 4.5:1 against
// what is right behind their letters (greyed choices 3:1), and the countdown ring,
// its track and the challenge dots 3:1 against what is right around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "overlay/break_screen.hpp"
#include "quiz/progress.hpp"
#include "render/backdrop.hpp"
#include "render/canvas.hpp"
#include "render/contrast.hpp"
#include "render/fonts.hpp"
#include "render/forwarding_painter.hpp"

namespace kalmeo {
namespace break_screen_contrast_test {

const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

struct textCall {
    std::string s;
    fontRole role;
    float size;
    std::uint32_t colour;
    rectF r;
    int flags;
};

// Draws through a software painter and keeps every text.
class textRecorder : public forwardingPainter {
public:
    using forwardingPainter::forwardingPainter;
    std::vector<textCall> texts;

    float text(std::string_view s, fontRole role, float size, std::uint32_t c, rectF r, int flags) override {
        // Not the shadow copies under a text on a photo.
        if ((c & 0xFFFFFF) != 0x05060F) texts.push_back({std::string(s), role, size, c, r, flags});
        return wrapped.text(s, role, size, c, r, flags);
    }
};

// The mean colour of the frame at these points (whole pixels).
srgb meanAt(const rgbaImage& frame, const std::vector<pt>& points) {
    double sum[3] = {0, 0, 0};
    for (pt q : points) {
        const int x = std::clamp(static_cast<int>(q.x), 0, frame.width - 1);
        const int y = std::clamp(static_cast<int>(q.y), 0, frame.height - 1);
        for (int c = 0; c < 3; ++c) sum[c] += frame.row(y)[4 * x + c];
    }
    const double n = 255.0 * static_cast<double>(points.size());
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n)};
}

// The contrast of a graphic of this colour against the pixels round it.
float graphicContrastOn(std::uint32_t colour, srgb behind) {
    return contrastRatio(mix(rgbOf(colour), behind, static_cast<float>(colour >> 24) / 255), behind);
}

// Points just outside a circle's stroke: on both sides of the ring at the given
// angles (degrees), or round a dot (inner 0).
std::vector<pt> besideRing(float cx, float cy, float r, float hw, const std::vector<float>& angles) {
    std::vector<pt> out;
    for (float a : angles) {
        const double rad = a * std::numbers::pi / 180;
        for (float d : {r - hw - 3, r + hw + 3})
            out.push_back({static_cast<float>(cx + d * std::cos(rad)), static_cast<float>(cy + d * std::sin(rad))});
    }
    return out;
}

// A photo that is nearly white everywhere, with a faint warm gradient.
std::shared_ptr<const backdropSource> nearWhitePhoto() {
    auto img = std::make_shared<rgbaImage>(640, 360);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            std::uint8_t* p = img->row(y) + 4 * x;
            p[0] = 250;
            p[1] = static_cast<std::uint8_t>(246 - y / 40);
            p[2] = static_cast<std::uint8_t>(238 - x / 60);
            p[3] = 255;
        }
    return std::make_shared<const backdropSource>(backdropSource{"blanc", nullptr, std::move(img)});
}

// The mean colour of the frame just around the letters of one text: pixels that
// no glyph touches, within 2 pixels of a glyph's solid part.
srgb behindLetters(const rgbaImage& frame, const textCall& t) {
    test::canvas mask(frame.width, frame.height, &overlayFonts());
    const float th = mask.p.text(t.s, t.role, t.size, 0xFFFFFFFF, t.r, t.flags & ~textScrim);
    // Only the text's own rectangle, or below it as far as its lines go.
    const int x0 = std::max(2, static_cast<int>(t.r.X) - 4), x1 = std::min(frame.width - 2, static_cast<int>(t.r.X + t.r.W) + 4);
    const int y0 = std::max(2, static_cast<int>(t.r.Y) - 4);
    const int y1 = std::min(frame.height - 2, static_cast<int>(t.r.Y + std::max(t.r.H, th)) + 4);
    double sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (mask.alpha(x, y)) continue;
            bool nearGlyph = false;
            for (int dy = -2; dy <= 2 && !nearGlyph; ++dy)
                for (int dx = -2; dx <= 2 && !nearGlyph; ++dx) nearGlyph = mask.alpha(x + dx, y + dy) >= 128;
            if (!nearGlyph) continue;
            const std::uint8_t* p = frame.row(y) + 4 * x;
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
    if (n == 0) return {};
    return {static_cast<float>(sum[0] / n / 255), static_cast<float>(sum[1] / n / 255),
            static_cast<float>(sum[2] / n / 255)};
}

enum class ground { sky, landscape, white };

struct scene {
    const char* name;
    const char* quiz;  // mode, or null for a card
    bool escapeHeld;
};

TEST(BreakScreenContrast, TextsAndGraphicsReadOnSkyLandscapeAndWhitePhotoByDayAndNight) {
    const int w = 1280, h = 720;
    const auto white = nearWhitePhoto();
    for (ground g : {ground::sky, ground::landscape, ground::white})
        for (bool byDay : {true, false})
            for (const scene& sc : {scene{"carte", nullptr, false}, scene{"quiz", "pause", false},
                                    scene{"défi", "passer", false}, scene{"échap", nullptr, true}}) {
                SCOPED_TRACE(::testing::Message() << sc.name
                                                  << (g == ground::sky         ? " sur le ciel"
                                                      : g == ground::landscape ? " sur le paysage"
                                                                               : " sur une photo presque blanche")
                                                  << (byDay ? " de jour" : " de nuit"));
                breakState b = newBreakState(t0, 5min, Card{"citations", "Il faut cultiver notre jardin.", "Voltaire"});
                b.daytime = byDay;
                b.landscape = g != ground::sky;
                if (g == ground::white) b.bg = white;
                b.canSnooze = true;
                instant t = t0 + 40s;
                if (sc.quiz) {
                    b.startQuiz(sc.quiz, [] {
                        return std::optional<Question>(
                            Question{"culture", "Quelle est la capitale du Mali\u00A0?", {"Bamako", "Dakar", "Accra"}, "Oui.", ""});
                    });
                    auto progress = std::make_shared<Progress>();
                    progress->XP = 160;
                    progress->Streak = progress->BestStreak = 3;
                    progress->LastDay = day(t0);
                    b.quiz->progress = progress;
                    t = t0 + 40s;  // the track shows from 12 o'clock to the arc
                    // One right answer, then one wrong: lit, coral and dark dots in a challenge,
                    // greyed choices and coloured bubbles in the panel.
                    for (bool right : {true, false}) {
                        while (!b.quiz->asking()) b.step(t += 100ms, true);
                        const int n = static_cast<int>(b.quiz->cur->choices.size());
                        ASSERT_TRUE(b.answer(right ? b.quiz->cur->answer : (b.quiz->cur->answer + 1) % n, t));
                        t += 100ms;
                    }
                    t += 3s;
                    ASSERT_FALSE(b.quiz->cheering(t));
                }
                if (sc.escapeHeld) b.escDownAt = t - 2s;

                test::canvas frame(w, h, &overlayFonts());
                textRecorder rec(frame.p);
                drawBreak(rec, b, t, !sc.escapeHeld, w, h, 1);
                const breakLayout L = layoutBreak(frame.p, b, t, w, h, 1);
                std::size_t onSky = 0;
                for (const textCall& tc : rec.texts) {
                    const srgb behind = behindLetters(frame.img, tc);
                    const srgb ink = mix(rgbOf(tc.colour), behind, static_cast<float>(tc.colour >> 24) / 255);
                    const float least = tc.colour == colourGreyChoice ? 3.0f : 4.5f;
                    EXPECT_GE(contrastRatio(ink, behind), least) << tc.s;
                    onSky += (tc.flags & textScrim) != 0;
                }
                EXPECT_GE(onSky, sc.escapeHeld ? 6u : 3u);

                // The ring: its arc from the tip to 12 o'clock, its track on the rest,
                // clear of the sun marker at the tip.
                const float tip = (1 - L.frac) * 360 - 90;
                std::vector<float> arcAngles, trackAngles;
                for (float a = tip + 25; a < 260; a += 20) arcAngles.push_back(a);
                for (float a = -82; a < tip - 12; a += 4) trackAngles.push_back(a);
                ASSERT_GE(trackAngles.size(), 2u);
                EXPECT_GE(graphicContrastOn(colourGold, meanAt(frame.img, besideRing(L.cx, L.cy, L.r, 1.5f * L.u, arcAngles))),
                          3.0f)
                    << "arc";
                EXPECT_GE(graphicContrastOn(colourTrack, meanAt(frame.img, besideRing(L.cx, L.cy, L.r, L.u, trackAngles))),
                          3.0f)
                    << "piste";

                if (sc.quiz && std::string_view(sc.quiz) == "passer") {
                    const float y = L.frameY - 15 * L.u, r = 5.5f * L.u;
                    std::vector<float> around;
                    for (float a = 0; a < 360; a += 30) around.push_back(a);
                    for (int i = 0; i < 3; ++i) {
                        const float wx = L.cx - 20.5f * L.u - static_cast<float>(2 - i) * 18 * L.u;
                        const float ex = L.cx + 20.5f * L.u + static_cast<float>(i) * 18 * L.u;
                        const std::uint32_t win = b.quiz->wins > i ? colourGold : colourDotOff;
                        const std::uint32_t error = b.quiz->errors > i ? colourCoral : colourDotOff;
                        auto outside = [&](float x) {
                            std::vector<pt> pts = besideRing(x, y, r, 0, around);
                            std::erase_if(pts, [&](pt q) { return std::hypot(q.x - x, q.y - y) < r; });
                            return pts;
                        };
                        EXPECT_GE(graphicContrastOn(win, meanAt(frame.img, outside(wx))), 3.0f) << "point gagné " << i;
                        EXPECT_GE(graphicContrastOn(error, meanAt(frame.img, outside(ex))), 3.0f) << "point d'erreur " << i;
                    }
                }
            }
}

}  // namespace break_screen_contrast_test
}  // namespace kalmeo
