// Fifty breaks in a row leave the heap where the first one left it.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "overlay/break_screen.hpp"
#include "render/break_caches.hpp"
#include "render/fonts.hpp"
#include "render/raster_painter.hpp"

namespace kalmeo {
namespace break_heap_linux_test {

const instant t0 = utcInstant(2026, 3, 10, 21, 0, 0);

long long heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}

// A break of its own: new texts, day or night, sky or landscape, quiz or card.
void oneBreak(int i) {
    const std::string n = std::to_string(i);
    breakState b =
        newBreakState(t0, 5min, Card{"proverbes", "Proverbe numéro " + n + " : qui va lentement va loin.", n});
    b.daytime = i % 2 == 1;
    b.character = true;
    b.landscape = i % 3 == 2;
    if (i % 2 == 0)
        b.startQuiz("pause", [n] {
            return std::optional<Question>(Question{"culture", "Question " + n + " : où coule le Niger ?",
                                                    {"Mali", "Gabon", "Tchad", "Congo"}, "Au Mali.", ""});
        });
    rgbaImage backBuffer(640, 400 + 40 * (i % 3));  // sizes change, as monitors do
    rasterPainter p(viewOf(backBuffer), true, &overlayFonts());
    for (duration d : std::initializer_list<duration>{500ms, 3s + 100ms, 30s, 299s, 300s + 500ms}) {
        const instant t = t0 + d;
        b.step(t, true);
        if (b.quiz && b.quiz->asking()) b.answer(i % 4, t);
        p.frame([&](painter& q) { drawBreak(q, b, t, true, 640, static_cast<float>(backBuffer.height), 1.25f); });
    }
}

TEST(BreakHeap, FiftyBreaksKeepWhatTheFirstKept) {
    oneBreak(0);  // one-off start-up work (content tables, fonts) is not growth
    releaseBreakCaches(overlayFonts());
    const long long idle = heapInUse();
    long long afterFirst = 0;
    for (int i = 1; i <= 50; ++i) {
        oneBreak(i);
        releaseBreakCaches(overlayFonts());
        EXPECT_EQ(breakCacheBytes(overlayFonts()), 0u);
        if (i == 1) afterFirst = heapInUse();
    }
    const long long afterLast = heapInUse();
    EXPECT_LT(std::llabs(afterLast - afterFirst), 256 << 10) << afterFirst << " → " << afterLast;
    EXPECT_LT(std::llabs(afterFirst - idle), 256 << 10) << idle << " → " << afterFirst;
}

}  // namespace break_heap_linux_test
}  // namespace kalmeo
