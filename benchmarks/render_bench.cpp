// Drawing costs at break-screen sizes, each to be read against one memcpy of a
// 1920 × 1080 frame measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/fonts.hpp"
#include "render/image.hpp"
#include "render/raster_painter.hpp"
#include "render/sprite.hpp"

namespace kalmeo {
namespace render_bench {

constexpr int frameWidth = 1920, frameHeight = 1080;

struct frame {
    rgbaImage img{frameWidth, frameHeight};
    rasterPainter p{viewOf(img), true, &overlayFonts()};
};

void renderMemcpyFrame(benchmark::State& state) {
    std::vector<std::uint8_t> src(static_cast<std::size_t>(frameWidth) * frameHeight * 4, 7), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(src.size()));
}
BENCHMARK(renderMemcpyFrame);

void renderDisc(benchmark::State& state) {
    frame f;
    for (auto _ : state) f.p.disc(0xCC2A3038, {810, 390, 300, 300});
}
BENCHMARK(renderDisc);

void renderRing(benchmark::State& state) {
    frame f;
    for (auto _ : state) f.p.ellipse(0x40FFFFFF, 10, {850, 80, 220, 220});
}
BENCHMARK(renderRing);

void renderArc(benchmark::State& state) {
    frame f;
    for (auto _ : state) f.p.arc(0xFF9CC9B4, 10, {850, 80, 220, 220}, -90, 270);
}
BENCHMARK(renderArc);

void renderThickLine(benchmark::State& state) {
    frame f;
    for (auto _ : state) f.p.line(0x33FFFFFF, 56, 688, 700, 1232, 700);
}
BENCHMARK(renderThickLine);

void renderCardParagraph(benchmark::State& state) {
    frame f;
    const char* card =
        "Le savais-tu ? La girafe ne dort que deux heures par jour, souvent debout, par petites siestes de "
        "quelques minutes. Son cœur pèse une dizaine de kilos et pompe le sang jusqu'à sa tête, deux mètres "
        "plus haut.";
    f.p.text(card, fontMedium, 28, 0xFFF4F1EA, {640, 400, 640, 0}, 0);  // faces and glyphs warm, as in a break
    for (auto _ : state) benchmark::DoNotOptimize(f.p.text(card, fontMedium, 28, 0xFFF4F1EA, {640, 400, 640, 0}, 0));
}
BENCHMARK(renderCardParagraph);

void renderSprite400x300(benchmark::State& state) {
    frame f;
    sprite s;
    s.img = rgbaImage(520, 390);
    // An opaque picture inside a soft transparent margin, like a character pose.
    for (int y = 0; y < s.img.height; ++y)
        for (int x = 0; x < s.img.width; ++x) {
            std::uint8_t* p = s.img.row(y) + 4 * x;
            bool inside = x > 60 && x < 460 && y > 40 && y < 350;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 0x80;
            p[3] = inside ? 255 : static_cast<std::uint8_t>((x + y) % 3 ? 0 : 90);
        }
    f.p.image(s, {760, 500, 400, 300}, noTint);  // the scaled copy is cached, as on every frame after the first
    for (auto _ : state) f.p.image(s, {760, 500, 400, 300}, noTint);
}
BENCHMARK(renderSprite400x300);

}  // namespace render_bench
}  // namespace kalmeo
