// The heap of a tray program across many breaks: each cycle opens a 1920 × 1080
// overlay painter, draws a break through it (card or quiz, sky or landscape, the
// character, answers, the farewell), closes it and releases the break caches as
// the application does. The heap in use (mallinfo2) after each cycle is printed
// and the figures that matter become counters: idle before the first break,
// during a break, after the first and after the last.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "content/cards.hpp"
#include "overlay/break_screen.hpp"
#include "render/break_caches.hpp"
#include "render/fonts.hpp"
#include "render/raster_painter.hpp"

namespace kalmeo {
namespace break_cycles_bench {

const instant start = utcInstant(2026, 3, 10, 21, 0, 0);

double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

Question cycleQuestion(int cycle, int n) {
    return Question{"culture",
                    "Question " + std::to_string(cycle * 10 + n) + " : quelle ville borde le fleuve Niger ?",
                    {"Bamako", "Dakar", "Abidjan", "Libreville"}, "Bamako est traversée par le Niger.", ""};
}

// One break of the cycle-th kind, drawn on a fresh overlay painter that is gone
// when it returns. Answers the heap in use during the break.
double runBreak(int cycle) {
    const auto& all = cards();
    Card card = all.empty() ? Card{"proverbes", "Petit à petit.", ""}
                            : all[static_cast<std::size_t>(cycle * 37) % all.size()];
    breakState b = newBreakState(start, 5min, card);
    b.daytime = cycle % 2 == 1;
    b.character = true;
    b.canSnooze = true;
    b.landscape = cycle % 3 == 2;
    if (cycle % 2 == 0) {
        auto n = std::make_shared<int>(0);
        b.startQuiz("pause", [n, cycle] { return std::optional<Question>(cycleQuestion(cycle, ++*n)); });
    }
    double during = 0;
    {
        rgbaImage backBuffer(1920, 1080);
        rasterPainter p(viewOf(backBuffer), true, &overlayFonts());
        const std::initializer_list<duration> moments{100ms, 1s, 3s + 100ms, 10s, 40s, 80s, 150s, 299s, 300s + 500ms};
        for (duration d : moments) {
            const instant t = start + d;
            b.step(t, true);
            if (b.quiz && b.quiz->asking()) b.answer(cycle % 4, t);
            p.frame([&](painter& q) { drawBreak(q, b, t, true, 1920, 1080, 1); });
        }
        during = heapInUse();
    }
    releaseBreakCaches(overlayFonts());
    return during;
}

void breakCyclesHeap(benchmark::State& state) {
    const int cycles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        overlayFonts();  // loaded before the first break, as the tray program does
        (void)cards();
        const double idle = heapInUse();
        double during = 0, first = 0, last = 0, highest = 0;
        std::fprintf(stderr, "avant la première pause : %.1f Mo\n", idle / 1e6);
        for (int i = 0; i < cycles; ++i) {
            during = std::max(during, runBreak(i));
            last = heapInUse();
            if (i == 0) first = last;
            highest = std::max(highest, last);
            std::fprintf(stderr, "après la pause %d : %.1f Mo\n", i + 1, last / 1e6);
        }
        state.counters["idle_MB"] = idle / 1e6;
        state.counters["during_MB"] = during / 1e6;
        state.counters["after1_MB"] = first / 1e6;
        state.counters["afterLast_MB"] = last / 1e6;
        state.counters["highestAfter_MB"] = highest / 1e6;
    }
}
BENCHMARK(breakCyclesHeap)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace break_cycles_bench
}  // namespace kalmeo
