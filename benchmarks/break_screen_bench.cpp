// The break screen's frame costs, each to be read against one memcpy of the same
// frame buffer measured in the same run: a steady card frame (caches warm) should
// cost at most 1.5 times that copy, a steady quiz frame at most twice, a sky
// rebuild at most six times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "overlay/break_screen.hpp"
#include "overlay/character.hpp"
#include "render/fonts.hpp"
#include "render/frame.hpp"
#include "render/image.hpp"
#include "render/raster_painter.hpp"
#include "render/sky.hpp"
#include "render/sky_scene.hpp"

namespace kalmeo {
namespace break_screen_bench {

const instant start = utcInstant(2026, 3, 10, 21, 0, 0);

void frameMemcpy(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4;
    std::vector<std::uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(frameMemcpy)->Args({1920, 1080})->Args({3840, 2160});

// A night break with the character and, unless it shows a card, a "pause" quiz
// waiting for its answer.
breakState breakAtNight(bool quiz) {
    breakState b = newBreakState(start, 5min, Card{"proverbes", "Petit à petit, l'oiseau fait son nid.", "Proverbe"});
    b.daytime = false;
    b.character = true;
    b.canSnooze = true;
    if (quiz)
        b.startQuiz("pause", [] {
            return std::optional<Question>(Question{"culture", "Quel fleuve traverse Bamako ?",
                                                    {"Le Niger", "Le Sénégal", "La Volta", "Le Nil"},
                                                    "Le Niger traverse Bamako.", ""});
        });
    return b;
}

struct screen {
    rgbaImage img;
    rasterPainter p;
    breakState b;
    screen(int w, int h, bool quiz = true) : img(w, h), p(viewOf(img), true, &overlayFonts()), b(breakAtNight(quiz)) {}
};

// Frames 16 ms apart, a minute into the break, past every rise and hop.
instant frameTime(std::int64_t i) { return start + 60s + 16ms * (i % 600); }

// Frames as the overlay draws them: through the painter that keeps its pixels,
// stars twinkling, clouds drifting, the countdown running. Scale 1 at 1920 × 1080,
// 2 at 3840 × 2160.
void steadyFrame(benchmark::State& state, bool quiz) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), d = w > 1920 ? 2 : 1;
    screen s(w, h, quiz);
    s.b.stagePlan = {{start, -1, 0.3f}};  // no change of side during the run
    auto frame = [&](std::int64_t i) {
        s.p.frame([&](painter& q) { drawBreak(q, s.b, frameTime(i), true, fw, fh, d); });
    };
    for (std::int64_t i = 0; i < 700; ++i) frame(i);
    std::int64_t i = 0;
    for (auto _ : state) {
        frame(i++);
        benchmark::DoNotOptimize(s.img.pix.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(steadyFrame, card, false)->Args({1920, 1080})->Args({3840, 2160})->UseRealTime();
BENCHMARK_CAPTURE(steadyFrame, quiz, true)->Args({1920, 1080})->Args({3840, 2160})->UseRealTime();

// The same frames drawn whole each time, caches of pictures and sky warm: what a
// frame costs when everything on it changed.
void wholeFrame(benchmark::State& state, bool quiz) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), d = w > 1920 ? 2 : 1;
    screen s(w, h, quiz);
    s.b.stagePlan = {{start, -1, 0.3f}};
    for (std::int64_t i = 0; i < 3; ++i) drawBreak(s.p, s.b, frameTime(i), true, fw, fh, d);
    std::int64_t i = 0;
    for (auto _ : state) {
        drawBreak(s.p, s.b, frameTime(i++), true, fw, fh, d);
        benchmark::DoNotOptimize(s.img.pix.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(wholeFrame, card, false)->Args({1920, 1080})->Args({3840, 2160})->UseRealTime();
BENCHMARK_CAPTURE(wholeFrame, quiz, true)->Args({1920, 1080})->Args({3840, 2160})->UseRealTime();

void skyRebuild(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    rgbaImage img(w, h);
    skyCache cache;
    // Daylight reaches the most rows with its glows; the glow place alternates so
    // that every paint misses the cache.
    std::int64_t i = 0;
    for (auto _ : state) {
        cache.paint(img.pix, img.stride(), w, h, true, 1, (i++ & 1) ? 0.85f : 0.86f);
        benchmark::DoNotOptimize(img.pix.data());
        benchmark::ClobberMemory();
    }
}
// The CPU column counts every worker's time (a sky larger than 2560 × 1440 is
// painted in bands on several threads).
BENCHMARK(skyRebuild)->Args({1920, 1080})->Args({3840, 2160})->MeasureProcessCPUTime()->UseRealTime();

// The sky's work on one thread, whatever the machine's load.
void skyRowsOneThread(benchmark::State& state) {
    rgbaImage img(1920, 1080);
    for (auto _ : state) {
        renderSkyRows(img.pix.data(), 1920, 1080, 0, 1080, true, 1, 0.85f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(skyRowsOneThread);

// Where a steady frame's time goes, piece by piece.
void framePieceSky(benchmark::State& state) {
    screen s(1920, 1080);
    s.p.sky(0, 0.85f);
    for (auto _ : state) {
        s.p.sky(0, 0.85f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(framePieceSky);

void framePieceStars(benchmark::State& state) {
    screen s(1920, 1080);
    std::int64_t i = 0;
    for (auto _ : state) drawStars(s.p, s.b.start, frameTime(i++), 1920, 1080, 1, 960, 274, 70, 0);
}
BENCHMARK(framePieceStars);

void framePieceMoonAndHalo(benchmark::State& state) {
    screen s(1920, 1080);
    const skyPlacement at = placeSky(1920, 1080, 1, 960, 380, 204, 0);
    std::int64_t i = 0;
    skyPlacement noClouds = at;
    noClouds.cloudFloor = -1e6f;  // the drifting clouds are measured on their own
    noClouds.sunR = 12;           // the sun and its cloud are left out: the moon and its halo remain
    for (int k = 0; k < 3; ++k) drawSkyElements(s.p, s.b.start, frameTime(k), 1920, 1080, 1, 0, noClouds);
    for (auto _ : state) drawSkyElements(s.p, s.b.start, frameTime(i++), 1920, 1080, 1, 0, noClouds);
}
BENCHMARK(framePieceMoonAndHalo);

void framePieceClouds(benchmark::State& state) {
    rgbaImage img(1920, 1080);
    rasterPainter p(viewOf(img), true, nullptr);
    breakState b = newBreakState(start, 5min, Card{});
    const skyPlacement at = placeSky(1920, 1080, 1, 960, 380, 204, 0);
    std::int64_t i = 0;
    for (auto _ : state) drawClouds(p, b.start, start + 60s + 16ms * (i++ % 600), 1920, 1080, 1, 0, at);
}
BENCHMARK(framePieceClouds);

void framePieceCharacter(benchmark::State& state) {
    screen s(1920, 1080);
    s.b.stagePlan = {{start, -1, 0.3f}};
    drawCharacter(s.p, s.b, frameTime(0), 1920, 1080, 1, 516);
    std::int64_t i = 0;
    for (auto _ : state) drawCharacter(s.p, s.b, frameTime(i++), 1920, 1080, 1, 516);
}
BENCHMARK(framePieceCharacter);

void framePieceQuizPanel(benchmark::State& state) {
    screen s(1920, 1080);
    const breakLayout L = layoutBreak(s.p, s.b, frameTime(0), 1920, 1080, 1);
    auto draw = [&] {
        drawFrame(s.p, L.frameX, L.frameY, L.frameW, L.frameH, 1);
        drawQuiz(s.p, *s.b.quiz, frameTime(0), L.colLeft, L.frameY + L.padTop, 2 * L.half, L.quiz, 1);
    };
    draw();
    for (auto _ : state) draw();
}
BENCHMARK(framePieceQuizPanel);

void framePieceRingAndTexts(benchmark::State& state) {
    screen s(1920, 1080);
    const rectF ring{890, 204, 140, 140};
    auto draw = [&](std::int64_t i) {
        s.p.ellipse(colourTrack, 2, ring);
        s.p.arc(colourGold, 3, ring, 60, 210);
        drawSun(s.p, 950, 210, 1);
        s.p.text("P A U S E", fontSemiBold, 12, colourLavender, {0, 150, 1920, 24}, textMiddle);
        s.p.text(countdownText(5min - 16ms * i), fontLight, 46, colourCream, {890, 201, 140, 140}, textMiddle);
        s.p.text("Réponds avec 1, 2, 3 ou 4", fontSemiBold, 13, colourHint, {0, 964, 1920, 22}, textMiddle);
        s.p.text("Maintiens Échap pour passer  ·  R pour reporter de 5 min", fontSemiBold, 13, colourHint,
                 {0, 988, 1920, 22}, textMiddle);
    };
    draw(0);
    std::int64_t i = 0;
    for (auto _ : state) draw(i++);
}
BENCHMARK(framePieceRingAndTexts);

}  // namespace break_screen_bench
}  // namespace kalmeo
