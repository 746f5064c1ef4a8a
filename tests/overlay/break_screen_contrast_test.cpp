// The texts that stand on the sky or a photo read at least 4.5:1 against what is
// right behind their letters, by day and by night, on the painted sky and on the
// built-in landscape.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "overlay/break_screen.hpp"
#include "quiz/progress.hpp"
#include "render/canvas.hpp"
#include "render/contrast.hpp"
#include "render/fonts.hpp"
#include "render/forwarding_painter.hpp"

namespace kalmeo {
namespace {

const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

struct textCall {
    std::string s;
    fontRole role;
    float size;
    std::uint32_t colour;
    rectF r;
    int flags;
};

// Draws through a software painter and keeps the texts that asked for a plate.
class skyTextRecorder : public forwardingPainter {
public:
    using forwardingPainter::forwardingPainter;
    std::vector<textCall> texts;

    float text(std::string_view s, fontRole role, float size, std::uint32_t c, rectF r, int flags) override {
        if (flags & textPlate) texts.push_back({std::string(s), role, size, c, r, flags});
        return wrapped.text(s, role, size, c, r, flags);
    }
};

// The mean colour of the frame just around the letters of one text: pixels that
// no glyph touches, within 2 pixels of a glyph's solid part.
srgb behindLetters(const rgbaImage& frame, const textCall& t) {
    test::canvas mask(frame.width, frame.height, &overlayFonts());
    const float th = mask.p.text(t.s, t.role, t.size, 0xFFFFFFFF, t.r, t.flags & ~textPlate);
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

struct scene {
    const char* name;
    bool quiz;
    bool escapeHeld;
};

TEST(BreakScreenContrast, SkyTextsReadOnSkyAndLandscapeByDayAndNight) {
    const int w = 1280, h = 720;
    for (bool landscape : {false, true})
        for (bool byDay : {true, false})
            for (const scene& sc : {scene{"carte", false, false}, scene{"quiz", true, false},
                                    scene{"échap", false, true}}) {
                SCOPED_TRACE(::testing::Message() << sc.name << (landscape ? " sur le paysage" : " sur le ciel")
                                                  << (byDay ? " de jour" : " de nuit"));
                breakState b = newBreakState(t0, 5min, Card{"citations", "Il faut cultiver notre jardin.", "Voltaire"});
                b.daytime = byDay;
                b.landscape = landscape;
                b.canSnooze = true;
                instant t = t0 + 40s;
                if (sc.quiz) {
                    b.startQuiz("pause", [] {
                        return std::optional<Question>(
                            Question{"culture", "Quelle est la capitale du Mali\u00A0?", {"Bamako", "Dakar"}, "Oui.", ""});
                    });
                    auto progress = std::make_shared<Progress>();
                    progress->XP = 160;
                    progress->Streak = progress->BestStreak = 3;
                    progress->LastDay = day(t0);
                    b.quiz->progress = progress;
                    t = t0 + 4s;
                    while (!b.quiz->asking()) b.step(t += 100ms, true);
                }
                if (sc.escapeHeld) b.escDownAt = t - 2s;

                test::canvas frame(w, h, &overlayFonts());
                skyTextRecorder rec(frame.p);
                drawBreak(rec, b, t, !sc.escapeHeld, w, h, 1);
                ASSERT_GE(rec.texts.size(), sc.escapeHeld ? 6u : 5u);
                for (const textCall& tc : rec.texts) {
                    const srgb behind = behindLetters(frame.img, tc);
                    const srgb ink = mix(rgbOf(tc.colour), behind, static_cast<float>(tc.colour >> 24) / 255);
                    EXPECT_GE(contrastRatio(ink, behind), 4.5f) << tc.s;
                }
            }
}

}  // namespace
}  // namespace kalmeo
