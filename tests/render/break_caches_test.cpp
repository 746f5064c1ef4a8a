// What only a break needs is released at its end, and a break drawn after the
// release looks exactly like one drawn with warm caches.
#include <gtest/gtest.h>

#include <memory>

#include "overlay/break_screen.hpp"
#include "render/break_caches.hpp"
#include "render/fonts.hpp"
#include "render/raster_painter.hpp"

namespace kalmeo {
namespace break_caches_test {

const instant t0 = utcInstant(2026, 3, 10, 21, 0, 0);

breakState nightQuiz() {
    breakState b = newBreakState(t0, 5min, Card{"proverbes", "Petit à petit, l'oiseau fait son nid.", "Proverbe"});
    b.character = true;
    b.canSnooze = true;
    b.startQuiz("pause", [] {
        return std::optional<Question>(Question{"culture", "Quel fleuve traverse Bamako ?",
                                                {"Le Niger", "Le Sénégal", "La Volta", "Le Nil"},
                                                "Le Niger traverse Bamako.", ""});
    });
    return b;
}

rgbaImage firstFrame(breakState& b, instant t, bool landscape) {
    b.landscape = landscape;
    rgbaImage img(960, 600);
    rasterPainter p(viewOf(img), true, &overlayFonts());
    p.frame([&](painter& q) { drawBreak(q, b, t, true, 960, 600, 1); });
    return img;
}

TEST(BreakCaches, ReleasedAtTheEndAndRebuiltTheSame) {
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "paysage" : "ciel");
        const instant t = t0 + 10s;
        breakState b = nightQuiz();  // one state: a quiz shuffles its choices at random
        b.step(t, true);
        const rgbaImage cold = firstFrame(b, t, landscape);
        EXPECT_GT(breakCacheBytes(overlayFonts()), 0u);
        const rgbaImage warm = firstFrame(b, t, landscape);  // everything already decoded and scaled
        releaseBreakCaches(overlayFonts());
        EXPECT_EQ(breakCacheBytes(overlayFonts()), 0u);
        const rgbaImage again = firstFrame(b, t, landscape);
        EXPECT_TRUE(cold.pix == warm.pix);
        EXPECT_TRUE(again.pix == warm.pix);
        releaseBreakCaches(overlayFonts());
    }
}

}  // namespace break_caches_test
}  // namespace kalmeo
