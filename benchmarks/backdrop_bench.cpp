// Photo backdrop costs at 1920 × 1080, each to be read against one memcpy of the
// same frame measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/assets.hpp"
#include "render/backdrop.hpp"
#include "render/builtin_landscape.hpp"
#include "render/picture_codec.hpp"

namespace kalmeo {
namespace backdrop_bench {

constexpr int frameWidth = 1920, frameHeight = 1080;
constexpr float columnLeft = 560, columnRight = 1360;

// A stored picture at its largest: 2560 pixels on the longer side.
std::shared_ptr<const rgbaImage> storedPicture() {
    static const auto pic = [] {
        auto p = std::make_shared<rgbaImage>(2560, 1440);
        std::uint32_t noise = 12345;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                std::uint8_t* px = p->row(y) + 4 * x;
                px[0] = static_cast<std::uint8_t>(x * 255 / p->width);
                px[1] = static_cast<std::uint8_t>(y * 255 / p->height);
                px[2] = static_cast<std::uint8_t>(noise >> 24);
                px[3] = 255;
            }
        return std::shared_ptr<const rgbaImage>(std::move(p));
    }();
    return pic;
}

std::vector<std::uint8_t> frameBuffer() { return std::vector<std::uint8_t>(std::size_t(frameWidth) * frameHeight * 4); }

void backdropMemcpyFrame(benchmark::State& state) {
    std::vector<std::uint8_t> src = frameBuffer(), dst = frameBuffer();
    std::memset(src.data(), 7, src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(backdropMemcpyFrame);

// The first frame of a break: a user picture (no night version) painted at night
// for a new backdrop every time, scaled to cover the screen and composed with its
// darkened copy straight into the frame. Once per break and screen, like decoding
// the picture.
void backdropFirstFrame(benchmark::State& state) {
    backdropSource a{"0000000000000001", nullptr, storedPicture()};
    backdropSource b{"0000000000000002", nullptr, storedPicture()};
    backdropCache cache;
    std::vector<std::uint8_t> dst = frameBuffer();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        cache.paint(flip ? &a : &b, dst, frameWidth * 4, frameWidth, frameHeight, true, 0, columnLeft, columnRight);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(backdropFirstFrame)->MeasureProcessCPUTime()->UseRealTime();

// What the first frame of a break with the built-in landscape also does: decode
// its day picture (2560 × 1440).
void backdropDecodeBuiltinDay(benchmark::State& state) {
    const auto bytes = embedded(builtinDayAsset);
    if (!bytes) {
        state.SkipWithError("no embedded day picture");
        return;
    }
    for (auto _ : state) {
        auto pic = decodeJPEG(*bytes);
        benchmark::DoNotOptimize(pic);
    }
}
BENCHMARK(backdropDecodeBuiltinDay)->MeasureProcessCPUTime()->UseRealTime();

// The built-in kind, with a night picture, by day: only the day picture is scaled.
void backdropFirstFrameDayAndNight(benchmark::State& state) {
    backdropSource a{"paysage", storedPicture(), storedPicture()};
    backdropSource b{"paysage-2", storedPicture(), storedPicture()};
    backdropCache cache;
    std::vector<std::uint8_t> dst = frameBuffer();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        cache.paint(flip ? &a : &b, dst, frameWidth * 4, frameWidth, frameHeight, true, 1, columnLeft, columnRight);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(backdropFirstFrameDayAndNight)->MeasureProcessCPUTime()->UseRealTime();

// A rebuild during the break: the content column or the day factor moved, so the
// whole backdrop is composed again from the scaled pictures. A break is all day or
// all night; at twilight a landscape with a night picture blends both.
void backdropRebuild(benchmark::State& state, float day, bool nightPicture) {
    backdropSource a{"0000000000000001", nightPicture ? storedPicture() : nullptr, storedPicture()};
    backdropCache cache;
    std::vector<std::uint8_t> dst = frameBuffer();
    float shift = 0;
    for (auto _ : state) {
        shift = shift == 0 ? 1 : 0;
        cache.paint(&a, dst, frameWidth * 4, frameWidth, frameHeight, true, day, columnLeft + shift,
                    columnRight + shift);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK_CAPTURE(backdropRebuild, day, 1.0f, false)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(backdropRebuild, night, 0.0f, false)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(backdropRebuild, halfway, 0.5f, false)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(backdropRebuild, twilightLandscape, 0.5f, true)->MeasureProcessCPUTime()->UseRealTime();

// A steady frame repaints the boxes that changed, such as the countdown ring's.
void backdropSteadyBox(benchmark::State& state) {
    backdropSource a{"0000000000000001", nullptr, storedPicture()};
    backdropCache cache;
    std::vector<std::uint8_t> dst = frameBuffer();
    const pixelBox ring{810, 390, 1110, 690};
    for (auto _ : state) {
        cache.paint(&a, dst, frameWidth * 4, frameWidth, frameHeight, true, 0.5f, columnLeft, columnRight, ring);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(backdropSteadyBox);

}  // namespace backdrop_bench
}  // namespace kalmeo
