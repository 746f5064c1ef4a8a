/*
 * Software painter that draws shapes, sprites and text onto an RGBA image with premultiplied
 * alpha, in the byte order chosen by bgr. Each shape becomes polygons passed to fill. fill orients
 * outlines and holes by signed area, passes them to r, and blends every span r.sweep reports
 * source-over, limited to the clip. Sprites come pre-scaled from the sprite and are composited row
 * by row. Text is placed by placeText and drawn glyph by glyph at quarter-pixel phases. Scrims
 * darken the image under text or a shape toward a target contrast, using a mask and darken.
 */
#include "render/raster_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/scrim.hpp"
#include "render/sprite.hpp"
#include "render/text_layout.hpp"

namespace kalmeo {

namespace {

// A premultiplied colour packed as the four bytes of one pixel in memory order.
struct premul {
    // The colour channels already multiplied by alpha, in the image's byte order.
    std::uint32_t packed;
    // Alpha kept apart to weigh the blend without unpacking packed.
    unsigned a;
};

// Going through memcpy fixes the memory order to b0 b1 b2 b3 whatever the machine's endianness.
inline std::uint32_t pack(unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1),
                             static_cast<std::uint8_t>(b2), static_cast<std::uint8_t>(b3)};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// colour is 0xAARRGGBB. The products truncate, so r = 255 with a = 128 gives 128.
premul premultiply(std::uint32_t colour, bool bgr) {
    unsigned a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    r = r * a / 255;
    g = g * a / 255;
    b = b * a / 255;
    return {bgr ? pack(b, g, r, a) : pack(r, g, b, a), a};
}

// Rounded x / 255 with shifts, for x up to 255 × 255. Example: x = 32640 gives (32640 + 128 + 128)
// >> 8 = 128, which equals 32640 / 255.
inline unsigned div255(unsigned x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// All four bytes of v times k / 255, rounded, two bytes per multiplication.
inline std::uint32_t scaleBytes(std::uint32_t v, unsigned k) {
    // Masking the even and odd bytes into 16-bit lanes lets two bytes be multiplied at once. Since
    // k ≤ 255, each product stays below 65536 and cannot spill into the next lane.
    std::uint32_t lo = (v & 0x00FF00FFu) * k + 0x00800080u;
    std::uint32_t hi = ((v >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    lo = ((lo + ((lo >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    // The odd bytes are left at their positions by masking with 0xFF00FF00 instead of shifting
    // back.
    hi = (hi + ((hi >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return lo | hi;
}


// Pixels seen as 32-bit words; the type may alias the bytes it is read from.
typedef std::uint32_t __attribute__((may_alias)) pixelWord;

#if defined(__SSE2__)
// Eight 16-bit products x × k + 128 brought back to bytes: (t + (t >> 8)) >> 8,
// the same rounding as scaleBytes.
inline __m128i div255Epi16(__m128i t) { return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8); }
#endif

// Source-over of a premultiplied pixel s of alpha sa onto n pixels from d.
inline void blendRun(std::uint8_t* d, int n, std::uint32_t s, unsigned sa) {
    auto* p = reinterpret_cast<pixelWord*>(d);
    // An opaque source simply replaces the pixels.
    if (sa == 255) {
        for (int i = 0; i < n; ++i) p[i] = s;
        return;
    }
    const unsigned inv = 255 - sa;
    int i = 0;
#if defined(__SSE2__)
    // Four pixels per step: the bytes are widened to 16 bits, multiplied by 255 − alpha, rounded
    // back to bytes and added to the source.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i k = _mm_set1_epi16(static_cast<short>(inv)), src = _mm_set1_epi32(static_cast<int>(s));
    for (; i + 4 <= n; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i lo = div255Epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), k), half));
        __m128i hi = div255Epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), k), half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), src));
    }
#endif
    // Handles the last n % 4 pixels, or every pixel when SSE2 is not available.
    for (; i < n; ++i) p[i] = s + scaleBytes(p[i], inv);
}

// Source-over of n premultiplied pixels from s onto d, each with its own alpha.
inline void compositeRun(std::uint8_t* d, const std::uint8_t* s, int n) {
    auto* dp = reinterpret_cast<pixelWord*>(d);
    const auto* sp = reinterpret_cast<const pixelWord*>(s);
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
    // Same blend as blendRun, except that each pixel's weight comes from its own source alpha.
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp + i));
        __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        // 255 − alpha of each source pixel, in all four lanes of that pixel.
        __m128i klo = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF));
        __m128i khi = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF));
        __m128i lo = div255Epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), klo), half));
        __m128i hi = div255Epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), khi), half));
        // Adding the premultiplied source to the scaled destination completes source-over.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), sv));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t v = sp[i];
        const unsigned a = v >> 24 & 0xFF;
        // A transparent source pixel leaves the destination as it is, and an opaque one replaces
        // it.
        if (a == 0) continue;
        dp[i] = a == 255 ? v : v + scaleBytes(dp[i], 255 - a);
    }
}

// Shoelace formula; its sign gives the winding. Example: (0,0), (1,0), (1,1), (0,1) sums to 2,
// giving area +1.
double signedArea(const polygon& p) {
    double sum = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const pt& a = p[i];
        const pt& b = p[(i + 1) % n];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum / 2;
}

// Angle 0 points along +x and grows toward +y, which is downward on the image.
pt arcPoint(float cx, float cy, float r, float degrees) {
    double a = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    return {static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))};
}

polygon circle(float cx, float cy, float r) {
    // The last point of a full turn repeats the first, so it is dropped.
    polygon p = arcPts(cx, cy, r, 0, 360);
    p.pop_back();
    return p;
}

// Floor division of 1/64 pixel units into a pixel and a quarter-pixel phase.
inline void splitPosition(int v64, int& pixel, int& quarter) {
    // Floor division, so negatives round down. The phase is then rounded to the nearest quarter,
    // carrying into the pixel at 4. Example: v64 = 100 gives pixel 1, quarter 2; v64 = −1 rounds
    // to pixel 0, quarter 0.
    int p = v64 >= 0 ? v64 / 64 : -((-v64 + 63) / 64);
    int q = ((v64 - p * 64) * 4 + 32) / 64;
    if (q == 4) {
        ++p;
        q = 0;
    }
    pixel = p;
    quarter = q;
}

// Calls f with each glyph's coverage and its top-left pixel, as a line is drawn
// from the pen position x on the baseline (1/64 pixel).
template <class F>
void forEachGlyph(fontFace& face, std::string_view line, int x, int baseline, F&& f) {
    int py = 0, qy = 0;
    // The baseline is split once, so every glyph on the line shares the same vertical phase.
    splitPosition(baseline, py, qy);
    int pen = x, prev = -1;
    for (std::size_t i = 0; i < line.size();) {
        const int g = face.glyphIndex(nextCodepoint(line, i));
        // Kerning for the pair of the previous glyph and this one is applied before this glyph's
        // position is taken.
        if (prev >= 0) pen += face.kerning(prev, g);
        prev = g;
        int px = 0, qx = 0;
        splitPosition(pen, px, qx);
        pen += face.advance(g);
        // The bitmap is chosen for this glyph's horizontal and vertical quarter-pixel phase; its
        // left and top offsets place it relative to the pen pixel.
        const glyphBitmap& b = face.bitmap(g, qx, qy);
        f(b, px + b.left, py + b.top);
    }
}

}  // namespace

polygon arcPts(float cx, float cy, float r, float start, float sweep) {
    // At least 8 segments, otherwise about max(24, 1.2 r) per full turn scaled by the sweep.
    // Example: r = 100, sweep 90 gives 120 × 90 / 360 = 30 segments and 31 points.
    int n = std::max(8, static_cast<int>(std::floor(std::max(24.0, 1.2 * r) * std::fabs(static_cast<double>(sweep)) /
                                                    360.0)));
    polygon p;
    p.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // The n + 1 points include both ends of the arc.
        float a = start + static_cast<float>(i) * sweep / static_cast<float>(n);
        p.push_back(arcPoint(cx, cy, r, a));
    }
    return p;
}

void rasterPainter::fill(std::uint32_t colour, const std::vector<polygon>& outlines,
                         const std::vector<polygon>& holes) {
    // The box covers only outlines with at least 3 points; holes can only remove area, so they do
    // not widen it.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& o : outlines) {
        if (o.size() < 3) continue;
        for (const pt& q : o) {
            minX = std::min(minX, q.x);
            minY = std::min(minY, q.y);
            maxX = std::max(maxX, q.x);
            maxY = std::max(maxY, q.y);
        }
    }
    if (!(minX <= maxX && minY <= maxY)) return;  // no outline of 3 points, or NaN
    // The box is clamped to the image, so r works on at most the visible part of the shape.
    const int bx0 = static_cast<int>(std::max<double>(0, std::floor(minX)));
    const int by0 = static_cast<int>(std::max<double>(0, std::floor(minY)));
    const int bx1 = static_cast<int>(std::min<double>(img.width, std::ceil(maxX)));
    const int by1 = static_cast<int>(std::min<double>(img.height, std::ceil(maxY)));
    if (bx0 >= bx1 || by0 >= by1) return;
    // The clip only limits what is written: the shape is rasterised as a whole so
    // that every pixel gets the coverage it would get without a clip.
    const pixelBox out = intersect(clip, {bx0, by0, bx1, by1});
    if (out.empty()) return;

    // r is sized to the box, and every point below is shifted by the box's corner.
    r.reset(bx1 - bx0, by1 - by0);
    const float ox = static_cast<float>(bx0), oy = static_cast<float>(by0);
    auto add = [&](const polygon& p, bool positive) {
        if (p.size() < 3) return;
        // Outlines are given a positive signed area and holes a negative one, reversing the point
        // order when needed, so holes always wind against their outlines.
        bool reversed = (signedArea(p) < 0) == positive;
        const std::size_t n = p.size();
        auto at = [&](std::size_t i) -> const pt& { return reversed ? p[n - 1 - i] : p[i]; };
        r.moveTo(at(0).x - ox, at(0).y - oy);
        for (std::size_t i = 1; i < n; ++i) r.lineTo(at(i).x - ox, at(i).y - oy);
        r.closePath();
    };
    for (const auto& o : outlines) add(o, true);
    for (const auto& h : holes) add(h, false);

    const premul src = premultiply(colour, bgr);
    r.sweep([&](int y, int x0, int x1, float coverage) {
        // Coverage is rounded to 0..255.
        const unsigned k = static_cast<unsigned>(coverage * 255.0f + 0.5f);
        if (k == 0 || src.a == 0) return;
        // Spans come relative to the box; rows and columns outside the clipped area are dropped
        // here.
        if (by0 + y < out.y0 || by0 + y >= out.y1) return;
        x0 = std::max(x0 + bx0, out.x0);
        x1 = std::min(x1 + bx0, out.x1);
        if (x0 >= x1) return;
        std::uint8_t* d = img.row(by0 + y) + static_cast<std::ptrdiff_t>(x0) * 4;
        // Full coverage blends the colour as it is; partial coverage scales all four bytes and the
        // alpha by k / 255.
        if (k == 255) blendRun(d, x1 - x0, src.packed, src.a);
        else blendRun(d, x1 - x0, scaleBytes(src.packed, k), div255(src.a * k));
    });
}

void rasterPainter::disc(std::uint32_t colour, rectF rc) {
    // Only rc.W sets the radius; rc.H only places the centre.
    fill(colour, {circle(rc.X + rc.W / 2, rc.Y + rc.H / 2, rc.W / 2)}, {});
}

void rasterPainter::ellipse(std::uint32_t colour, float width, rectF rc) {
    const float cx = rc.X + rc.W / 2, cy = rc.Y + rc.H / 2, radius = rc.W / 2, hw = width / 2;
    std::vector<polygon> holes;
    // A stroke wider than the circle leaves no hole at all.
    if (radius - hw > 0) holes.push_back(circle(cx, cy, radius - hw));
    // A ring: the circle of the outer edge minus the circle of the inner edge.
    fill(colour, {circle(cx, cy, radius + hw)}, holes);
}

void rasterPainter::arc(std::uint32_t colour, float width, rectF rc, float start, float sweep) {
    const float cx = rc.X + rc.W / 2, cy = rc.Y + rc.H / 2, radius = rc.W / 2, hw = width / 2;
    polygon band = arcPts(cx, cy, radius + hw, start, sweep);
    // Past the centre the inner edge would fold over; it stops at the centre.
    polygon inner = arcPts(cx, cy, std::max(0.0f, radius - hw), start, sweep);
    // The outer arc forward followed by the inner arc backward closes one strip.
    band.insert(band.end(), inner.rbegin(), inner.rend());
    polygon mid = arcPts(cx, cy, radius, start, sweep);
    // Circles at both ends of the middle arc give the stroke round caps.
    fill(colour, {band, circle(mid.front().x, mid.front().y, hw), circle(mid.back().x, mid.back().y, hw)}, {});
}

void rasterPainter::line(std::uint32_t colour, float width, float x1, float y1, float x2, float y2) {
    const float hw = width / 2;
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) {
        // One dot: the same circle twice would double its anti-aliased rim.
        fill(colour, {circle(x1, y1, hw)}, {});
        return;
    }
    const double len = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    // The unit normal scaled to half the width offsets both sides of the line.
    const float nx = static_cast<float>(-dy * hw / len), ny = static_cast<float>(dx * hw / len);
    polygon body{{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}};
    // The body and the two end circles overlap, giving a stroke with round caps.
    fill(colour, {circle(x1, y1, hw), circle(x2, y2, hw), body}, {});
}

void rasterPainter::rect(std::uint32_t colour, rectF rc) {
    fill(colour, {{{rc.X, rc.Y}, {rc.X + rc.W, rc.Y}, {rc.X + rc.W, rc.Y + rc.H}, {rc.X, rc.Y + rc.H}}}, {});
}

void rasterPainter::sky(float day, float glowX) {
    // Without a buffer or with a non-positive stride there is nothing to paint into.
    if (!img.pix || img.stride < 1) return;
    const std::size_t bytes = static_cast<std::size_t>(img.stride) * static_cast<std::size_t>(img.height);
    skyBuf.paint({img.pix, bytes}, img.stride, img.width, img.height, bgr, day, glowX, clip);
}

bool rasterPainter::backdrop(const backdropSource* source, float day, float left, float right) {
    if (!img.pix || img.stride < 1) return false;
    const std::size_t bytes = static_cast<std::size_t>(img.stride) * static_cast<std::size_t>(img.height);
    return bdBuf.paint(source, {img.pix, bytes}, img.stride, img.width, img.height, bgr, day, left, right, clip);
}

void rasterPainter::image(sprite& s, rectF rc, std::uint32_t tint) {
    // A negative width asks for a mirrored sprite; the box is turned back to a positive width.
    bool mirrored = rc.W < 0;
    float x = rc.X, w = rc.W;
    if (mirrored) {
        x += w;
        w = -w;
    }
    // Corners are rounded to whole pixels so the sprite can be scaled to an exact size; reversed
    // edges are swapped.
    long x0 = std::lround(x), x1 = std::lround(x + w), y0 = std::lround(rc.Y), y1 = std::lround(rc.Y + rc.H);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 == x1 || y0 == y1) return;
    // Nothing to ask the sprite for when the picture lies wholly outside what may be drawn.
    const pixelBox limit = intersect(clip, {0, 0, img.width, img.height});
    if (x1 <= limit.x0 || y1 <= limit.y0 || x0 >= limit.x1 || y0 >= limit.y1) return;
    // The sprite supplies a copy at exactly this size, in this byte order, mirrored and tinted; no
    // copy or an empty one draws nothing.
    auto copy = s.scaledRGBA(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), bgr, mirrored, tint);
    if (!copy || copy->pix.empty()) return;

    const long cx0 = std::max<long>(x0, limit.x0), cx1 = std::min<long>(x1, limit.x1);
    const long cy0 = std::max<long>(y0, limit.y0), cy1 = std::min<long>(y1, limit.y1);
    for (long y = cy0; y < cy1; ++y) {
        // Each row starts at the column where the clipped box begins inside the copy.
        const std::uint8_t* sp = copy->row(static_cast<int>(y - y0)) + (cx0 - x0) * 4;
        compositeRun(img.row(static_cast<int>(y)) + cx0 * 4, sp, static_cast<int>(cx1 - cx0));
    }
}

float rasterPainter::text(std::string_view s, fontRole role, float size, std::uint32_t colour, rectF rc,
                          int flags) {
    if (!fonts) return 0;
    fontFace& face = fonts->face(role, size);
    const placedText placed = placeText(face, s, rc, flags);
    // Text wholly outside the clip still reports its height, so callers can lay out the same way
    // whether or not it was drawn.
    if (!overlaps(placed.ink, clip)) return placed.height;
    // The scrim goes down before the glyphs so the text lands on top of it.
    if (flags & textScrim) textScrimUnder(face, placed, colour);
    for (const placedLine& line : placed.lines) drawLine(face, line.text, line.x, line.baseline, colour);
    return placed.height;
}

// The contrast a text's scrim aims at: above the 4.5:1 that small text needs,
// since the glyphs' own surroundings may be a little lighter than what it measured.
constexpr float textScrimContrast = 5.0f;

void rasterPainter::textScrimUnder(fontFace& face, const placedText& placed, std::uint32_t colour) {
    const pixelBox box = intersect(placed.ink, {0, 0, img.width, img.height});
    if (box.empty()) return;
    const float opacity = scrimOpacity(img, bgr, box, colour, textScrimContrast);
    if (opacity <= 0) return;
    // The glyphs' coverage over the box, grown and feathered.
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    // The mask keeps, for each pixel, the strongest glyph coverage among overlapping glyphs,
    // scaled to 0..1.
    std::vector<float> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
    for (const placedLine& line : placed.lines)
        forEachGlyph(face, line.text, line.x, line.baseline, [&](const glyphBitmap& b, int gx, int gy) {
            for (int y = std::max(gy, box.y0); y < std::min(gy + b.height, box.y1); ++y)
                for (int x = std::max(gx, box.x0); x < std::min(gx + b.width, box.x1); ++x) {
                    float& m = mask[static_cast<std::size_t>(y - box.y0) * static_cast<std::size_t>(w) +
                                    static_cast<std::size_t>(x - box.x0)];
                    m = std::max(m, static_cast<float>(b.coverage[static_cast<std::size_t>(y - gy) *
                                                                     static_cast<std::size_t>(b.width) +
                                                                 static_cast<std::size_t>(x - gx)]) /
                                        255);
                }
        });
    // The spread grows with the line height, converted from 1/64 pixel to pixels.
    spreadMask(mask, w, h, textScrimSpread(static_cast<float>(face.lineHeight()) / 64));
    darken(img, bgr, box, clip, mask, opacity);
}

void rasterPainter::scrim(std::uint32_t ink, float contrast, rectF rc, float width) {
    const float cx = rc.X + rc.W / 2, cy = rc.Y + rc.H / 2, radius = rc.W / 2, hw = width / 2;
    // Full over the shape, fading out beyond it over a feather that grows with it.
    const float feather = shapeScrimFeather(radius, width);
    const float outer = radius + hw + feather, reach = radius + hw;
    const pixelBox whole{0, 0, img.width, img.height};
    // The extra pixel on the right and bottom keeps the rounded-up edge inside the exclusive box
    // end.
    const pixelBox box = intersect({static_cast<int>(std::floor(cx - outer)), static_cast<int>(std::floor(cy - outer)),
                                    static_cast<int>(std::ceil(cx + outer)) + 1,
                                    static_cast<int>(std::ceil(cy + outer)) + 1},
                                   whole);
    if (box.empty()) return;
    // Measured where the ink goes.
    const pixelBox core = intersect({static_cast<int>(std::floor(cx - reach)), static_cast<int>(std::floor(cy - reach)),
                                     static_cast<int>(std::ceil(cx + reach)), static_cast<int>(std::ceil(cy + reach))},
                                    whole);
    const float opacity = scrimOpacity(img, bgr, core, ink, contrast);
    if (opacity <= 0) return;
    // Only a stroke has an inner edge; with width 0 the shape is a filled disc.
    const float inner = width > 0 ? std::max(0.0f, radius - hw) : 0;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    std::vector<float> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = static_cast<float>(box.x0 + x) + 0.5f - cx, dy = static_cast<float>(box.y0 + y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // How far outside the shape, in feathers, then a smooth fall from 1 to 0.
            const float out = std::max({0.0f, d - reach, width > 0 ? inner - d : 0.0f}) / feather;
            const float t = std::clamp(1 - out, 0.0f, 1.0f);
            mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                t * t * (3 - 2 * t);
        }
    darken(img, bgr, box, clip, mask, opacity);
}

float rasterPainter::measure(std::string_view s, fontRole role, float size, float width) {
    if (!fonts) return 0;
    fontFace& face = fonts->face(role, size);
    const auto lines = wrapText(face, s, static_cast<int>(width * 64));
    // Height is the wrapped line count times the line height, from 1/64 pixel to pixels.
    return static_cast<float>(static_cast<int>(lines.size()) * face.lineHeight()) / 64.0f;
}

void rasterPainter::drawLine(fontFace& face, std::string_view line, int x, int baseline, std::uint32_t colour) {
    // A fully transparent colour would change no pixel, so the line is skipped.
    const premul src = premultiply(colour, bgr);
    if (src.a == 0) return;
    forEachGlyph(face, line, x, baseline, [&](const glyphBitmap& b, int gx, int gy) {
        // Each glyph is clipped to the image, to its own bitmap and to the clip.
        const int xa = std::max({0, gx, clip.x0}), xb = std::min({img.width, gx + b.width, clip.x1});
        const int ya = std::max({0, gy, clip.y0}), yb = std::min({img.height, gy + b.height, clip.y1});
        for (int y = ya; y < yb; ++y) {
            const std::uint8_t* cov = b.coverage.data() + static_cast<std::size_t>(y - gy) * b.width;
            std::uint8_t* row = img.row(y);
            for (int xx = xa; xx < xb; ++xx)
                if (unsigned k = cov[xx - gx])
                    blendRun(row + 4 * xx, 1, k == 255 ? src.packed : scaleBytes(src.packed, k),
                             k == 255 ? src.a : div255(src.a * k));
        }
    });
}

// changed takes the result of last.draw, which receives this painter and the draw callback.
void rasterPainter::frame(const std::function<void(painter&)>& draw) { changed = last.draw(*this, draw); }

}  // namespace kalmeo
