/*
 * Builds the dark scrim drawn under text or shapes so their ink stays readable. scrimOpacity
 * samples the pixels under a box, finds the luminance that nine tenths of them fall below, and
 * picks the smallest of 32 opacity steps at which the ink over the darkened colour meets the
 * required contrast. spreadMask widens a coverage mask with a square maximum and then softens it
 * with a box blur; textScrimSpread sizes both from the line height. darken composites the scrim
 * colour at that opacity times the mask, writing only inside the clip.
 */
#include "render/scrim.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/contrast.hpp"

namespace kalmeo {

namespace {

// sRGB byte to linear light.
const std::array<float, 256>& linearTable() {
    // Built once, on the first call, as a function-local static.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 255;
            t[static_cast<std::size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table;
}

// One pass of a running maximum (grow) or mean (blur) of radius r along lines of
// n values, step apart, count lines of them, line starts lineStep apart.
void pass(std::vector<float>& v, int n, int step, int count, int lineStep, int r, bool maximum) {
    if (r <= 0 || n <= 0) return;
    std::vector<float> line(static_cast<std::size_t>(n));
    std::vector<int> queue;
    for (int l = 0; l < count; ++l) {
        float* p = v.data() + static_cast<std::ptrdiff_t>(l) * lineStep;
        // The line is copied first, so values written back into v never feed a later window of the
        // same line.
        for (int i = 0; i < n; ++i) line[static_cast<std::size_t>(i)] = p[static_cast<std::ptrdiff_t>(i) * step];
        if (maximum) {
            // The indices of a falling run of values: its front is the window's maximum.
            std::size_t head = 0;
            queue.clear();
            for (int i = 0; i < n + r; ++i) {
                if (i < n) {
                    while (queue.size() > head && line[static_cast<std::size_t>(queue.back())] <= line[static_cast<std::size_t>(i)])
                        queue.pop_back();
                    queue.push_back(i);
                }
                // Outputs trail inputs by r, so the loop runs r steps past the end; out's window
                // is [out - r, out + r].
                const int out = i - r;
                if (out < 0) continue;
                while (queue[head] < out - r) ++head;
                p[static_cast<std::ptrdiff_t>(out) * step] = line[static_cast<std::size_t>(queue[head])];
            }
        } else {
            float sum = 0;
            // Values beyond either end count as zero but the divisor stays 2r + 1, so the mean
            // fades at the edges: with r = 2, i = 0 averages line[0..2] over 5.
            for (int k = 0; k <= std::min(n - 1, r); ++k) sum += line[static_cast<std::size_t>(k)];
            const float scale = 1.0f / static_cast<float>(2 * r + 1);
            for (int i = 0; i < n; ++i) {
                p[static_cast<std::ptrdiff_t>(i) * step] = sum * scale;
                if (i + r + 1 < n) sum += line[static_cast<std::size_t>(i + r + 1)];
                if (i - r >= 0) sum -= line[static_cast<std::size_t>(i - r)];
            }
        }
    }
}

}  // namespace

scrimSpread textScrimSpread(float lineHeight) {
    // Example: a 40-pixel line height gives grow round(4) = 4 and blur round(3.4) = 3.
    return {static_cast<int>(std::lround(2 + 0.05f * lineHeight)), static_cast<int>(std::lround(1 + 0.06f * lineHeight))};
}

float scrimOpacity(const pixelView& img, bool bgr, pixelBox box, std::uint32_t ink, float contrast) {
    box = intersect(box, {0, 0, img.width, img.height});
    if (box.empty() || !img.pix) return 0;
    // The luminance below which nine tenths of the pixels lie, and a colour of that luminance.
    const auto& lin = linearTable();
    std::array<int, 256> histogram{};
    std::array<std::uint32_t, 256> colourAt{};
    // A few thousand pixels spread over the box tell the light part well enough.
    const int step = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(box.area()) / 4096)));
    long long counted = 0;
    for (int y = box.y0; y < box.y1; y += step) {
        const std::uint8_t* p = img.row(y) + 4 * box.x0;
        for (int x = box.x0; x < box.x1; x += step, p += 4 * step) {
            const std::uint8_t r = bgr ? p[2] : p[0], g = p[1], b = bgr ? p[0] : p[2];
            const float l = 0.2126f * lin[r] + 0.7152f * lin[g] + 0.0722f * lin[b];
            const auto bin = static_cast<std::size_t>(std::min(255.0f, l * 255));
            ++histogram[bin];
            ++counted;
            // Keeps the last colour sampled in each bin, packed as red, green, blue whatever the
            // byte order.
            colourAt[bin] = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
        }
    }
    const long long limit = counted * 9 / 10;
    long long seen = 0;
    std::size_t bin = 0;
    // Stops at the first bin where the running count passes nine tenths of the samples, else at
    // 255.
    for (; bin < 255; ++bin) {
        seen += histogram[bin];
        if (seen > limit) break;
    }
    while (histogram[bin] == 0 && bin > 0) --bin;
    const srgb behind = rgbOf(colourAt[bin]), dark = rgbOf(scrimColour), text = rgbOf(ink);
    const float inkAlpha = static_cast<float>(ink >> 24) / 255;
    // Tries opacities 0, 1/32 … 31/32 in order and answers the first that reaches the contrast, or
    // 1 when none does.
    for (int k = 0; k < 32; ++k) {
        const float a = static_cast<float>(k) / 32;
        const srgb under = mix(dark, behind, a);
        if (contrastRatio(mix(text, under, inkAlpha), under) >= contrast) return a;
    }
    return 1;
}

void spreadMask(std::vector<float>& mask, int w, int h, scrimSpread spread) {
    // A maximum is separable, so a row pass then a column pass grows by a (2·grow + 1) square; the
    // two blur passes make a box blur. The mask is w × h, row by row.
    pass(mask, w, 1, h, w, spread.grow, true);
    pass(mask, h, w, w, 1, spread.grow, true);
    pass(mask, w, 1, h, w, spread.blur, false);
    pass(mask, h, w, w, 1, spread.blur, false);
}

void darken(const pixelView& img, bool bgr, pixelBox box, pixelBox clip, const std::vector<float>& mask,
            float opacity) {
    // The mask spans all of box, but only pixels inside clip and the image are written, so a
    // partial redraw darkens only its own box.
    const pixelBox area = intersect(intersect(box, clip), {0, 0, img.width, img.height});
    if (area.empty() || opacity <= 0) return;
    const int w = box.x1 - box.x0;
    const std::uint32_t c = scrimColour;
    // dr, dg and db are the scrim colour's values for bytes 0, 1 and 2 in memory order.
    const float dr = static_cast<float>(bgr ? c & 0xFF : c >> 16 & 0xFF), dg = static_cast<float>(c >> 8 & 0xFF),
                db = static_cast<float>(bgr ? c >> 16 & 0xFF : c & 0xFF);
    for (int y = area.y0; y < area.y1; ++y) {
        std::uint8_t* p = img.row(y) + 4 * area.x0;
        const float* m = mask.data() + static_cast<std::ptrdiff_t>(y - box.y0) * w + (area.x0 - box.x0);
        for (int x = area.x0; x < area.x1; ++x, p += 4, ++m) {
            const float a = opacity * std::min(1.0f, *m);
            if (a <= 0) continue;
            // Source-over of the opaque scrim colour at opacity a on premultiplied pixels.
            p[0] = static_cast<std::uint8_t>(std::lround(dr * a + p[0] * (1 - a)));
            p[1] = static_cast<std::uint8_t>(std::lround(dg * a + p[1] * (1 - a)));
            p[2] = static_cast<std::uint8_t>(std::lround(db * a + p[2] * (1 - a)));
            // Alpha rises too, so the pixel stays premultiplied.
            p[3] = static_cast<std::uint8_t>(std::lround(255 * a + p[3] * (1 - a)));
        }
    }
}

}  // namespace kalmeo
