// Frames drawn through a painter that redraws only what changed must equal frames
// drawn whole on a fresh surface, pixel for pixel; so must a window that receives
// only the boxes redrawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "overlay/break_screen.hpp"
#include "render/fonts.hpp"
#include "render/image.hpp"
#include "render/raster_painter.hpp"

namespace kalmeo {
namespace break_frame_test {

const instant t0 = utcInstant(2026, 3, 10, 21, 0, 0);

Question capital(int n) {
    return Question{"culture", "Quelle est la capitale du pays numéro " + std::to_string(n) + " ?",
                    {"Bamako", "Dakar", "Niamey", "Ouagadougou"}, "Une capitale au bord d'un fleuve.", ""};
}

breakState baseBreak(bool day, bool character) {
    breakState b = newBreakState(t0, 5min, Card{"proverbes", "Petit à petit, l'oiseau fait son nid.", "Proverbe"});
    b.daytime = day;
    b.character = character;
    b.canSnooze = true;
    return b;
}

// What happens between two frames of a scenario.
using event = std::function<void(breakState&, instant)>;

struct frameStep {
    duration at;  // from the start of the break
    event before;
};

struct scenario {
    const char* name;
    int w, h;
    float scale;
    std::function<breakState()> make;
    std::vector<frameStep> steps;
};

void answerFirst(breakState& b, instant t) {
    b.step(t, true);
    if (b.quiz && b.quiz->asking()) b.answer(0, t);
}

std::vector<frameStep> timeline() {
    std::vector<frameStep> steps;
    // The rise, the greeting's end and its hop, steady frames 16 ms apart, a
    // change of second, the last seconds and the farewell.
    const std::initializer_list<duration> moments{100ms,      400ms,      900ms,       2s,         3s + 50ms,
                                                  3s + 200ms, 20s,        20s + 16ms,  20s + 32ms, 20s + 48ms,
                                                  20s + 700ms, 21s + 10ms, 61s,        61s + 16ms};
    for (duration d : moments) steps.push_back({d, nullptr});
    return steps;
}

TEST(BreakFrame, RedrawingWhatChangedEqualsDrawingWhole) {
    auto quizNight = [] {
        breakState b = baseBreak(false, true);
        auto n = std::make_shared<int>(0);
        b.startQuiz("passer", [n] { return std::optional<Question>(capital(++*n)); });
        return b;
    };
    std::vector<frameStep> quizSteps = timeline();
    quizSteps.insert(quizSteps.begin() + 6, {5s, answerFirst});
    quizSteps.insert(quizSteps.begin() + 7, {5s + 16ms, nullptr});
    quizSteps.push_back({62s, [](breakState& b, instant t) { b.escPress(t); }});
    quizSteps.push_back({62s + 500ms, nullptr});
    quizSteps.push_back({62s + 600ms, [](breakState& b, instant t) { b.escRelease(t); }});
    std::vector<frameStep> ending{{298s, nullptr}, {299s + 990ms, nullptr}, {300s + 20ms, nullptr},
                                  {300s + 500ms, nullptr}};

    const std::vector<scenario> cases = {
        {"nuit, carte, personnage", 960, 540, 1, [] { return baseBreak(false, true); }, timeline()},
        {"jour, carte", 1000, 700, 1.25f, [] { return baseBreak(true, false); }, timeline()},
        {"paysage de jour", 960, 540, 1,
         [] {
             breakState b = baseBreak(true, true);
             b.landscape = true;
             return b;
         },
         timeline()},
        {"quiz de nuit, réponse et Échap", 960, 600, 1, quizNight, quizSteps},
        {"fin de pause", 800, 600, 1, [] { return baseBreak(false, true); }, ending},
    };

    for (const scenario& c : cases) {
        SCOPED_TRACE(c.name);
        // One state for both: a quiz shuffles its choices at random. Drawing changes
        // nothing in it but the stage plan, which is fixed by the break's start.
        breakState b = c.make();
        rgbaImage screen(c.w, c.h);
        rgbaImage window(c.w, c.h);  // the overlay window: it gets only the boxes each frame redrew
        rasterPainter retained(viewOf(screen), true, &overlayFonts());
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        long long smallest = screen.width * static_cast<long long>(screen.height);
        for (const frameStep& s : c.steps) {
            const instant t = t0 + s.at;
            if (s.before) s.before(b, t);
            retained.frame([&](painter& q) { drawBreak(q, b, t, true, w, h, c.scale); });
            long long area = 0;
            for (const pixelBox& box : retained.changed) {
                area += box.area();
                for (int y = box.y0; y < box.y1; ++y)
                    std::copy(screen.row(y) + 4 * box.x0, screen.row(y) + 4 * box.x1, window.row(y) + 4 * box.x0);
            }
            smallest = std::min(smallest, area);

            rgbaImage whole(c.w, c.h);
            rasterPainter p(viewOf(whole), true, &overlayFonts());
            drawBreak(p, b, t, true, w, h, c.scale);
            ASSERT_TRUE(screen.pix == whole.pix) << "at " << toSeconds(s.at) << " s";
            ASSERT_TRUE(window.pix == whole.pix) << "window at " << toSeconds(s.at) << " s";
        }
        // Some frame was brought up to date by redrawing a small part only.
        EXPECT_LT(smallest * 8, screen.width * static_cast<long long>(screen.height));
    }
}

TEST(BreakFrame, NothingIsRedrawnWhenNothingChanged) {
    breakState b = baseBreak(true, false);  // by day no star twinkles
    rgbaImage screen(800, 600);
    rasterPainter p(viewOf(screen), true, &overlayFonts());
    const instant t = t0 + 30s;
    auto draw = [&](painter& q) { drawBreak(q, b, t, true, 800, 600, 1); };
    EXPECT_EQ(p.last.draw(p, draw).size(), 1u);  // the first frame is drawn whole
    EXPECT_TRUE(p.last.draw(p, draw).empty());
    // A new surface of the same size is drawn whole again.
    rgbaImage other(800, 600);
    p.img = viewOf(other);
    const auto again = p.last.draw(p, draw);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], (pixelBox{0, 0, 800, 600}));
    EXPECT_TRUE(other.pix == screen.pix);
}

}  // namespace break_frame_test
}  // namespace kalmeo
