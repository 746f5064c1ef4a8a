#include "render/backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/builtin_landscape.hpp"
#include "render/row_bands.hpp"

namespace kalmeo {
namespace {

// NaN counts as 0, so a bad factor can never reach an integer conversion.
float clamp01(float v) { return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }

float smoothstep(float c) { return c * c * (3.0f - 2.0f * c); }

// ---- Covering the screen ----
// Bilinear in two passes with 8-bit weights: first the two source rows are blended
// into one, then each output pixel blends two neighbours of that row. The SSE2 code
// and the plain loops compute exactly the same integers.

struct sourceSpan {
    int first;
    int last;  // exclusive, always > first
};

// The centred window of a source side of the given size that the screen shows.
sourceSpan centredSpan(int size, double shown) {
    int first = static_cast<int>((size - shown) / 2);
    int last = static_cast<int>((size + shown) / 2);
    first = std::clamp(first, 0, size - 1);
    last = std::clamp(last, first + 1, size);
    return {first, last};
}

// Sample position of output index i for a span resampled to n outputs, as the index
// of the first source sample and the weight (0 to 256) of the next one.
void samplePosition(const sourceSpan& s, int n, int i, int& index, unsigned& weight) {
    double pos = s.first + (i + 0.5) * (s.last - s.first) / n - 0.5;
    pos = std::clamp(pos, static_cast<double>(s.first), static_cast<double>(s.last - 1));
    index = static_cast<int>(pos);
    weight = static_cast<unsigned>(std::lround((pos - index) * 256.0));
}

// Blends two source rows (weight wy for the second) into out, followed by a copy of
// the last pixel so that every pixel has a right-hand neighbour.
void verticalPass(const std::uint8_t* a, const std::uint8_t* b, unsigned wy, int pixels, std::uint8_t* out) {
    const int n = pixels * 4;
    int i = 0;
    if (wy == 0) {
        std::memcpy(out, a, static_cast<std::size_t>(n));
        i = n;
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i wb = _mm_set1_epi16(static_cast<short>(wy)), wa = _mm_set1_epi16(static_cast<short>(256 - wy));
    for (; i + 16 <= n; i += 16) {
        // a × (256 − wy) + b × wy + 128 ≤ 255 × 256 + 128 fits 16 bits.
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                                 _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb)),
                                   half);
        __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                                 _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb)),
                                   half);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>((a[i] * (256 - wy) + b[i] * wy + 128) >> 8);
    std::memcpy(out + n, out + n - 4, 4);
}

struct columnTaps {
    std::vector<int> offset;          // byte offset of the left neighbour in the blended row
    std::vector<std::uint16_t> wts;   // per output pixel: left weight × 4, right weight × 4
};

// One output row from a blended source row; channels swapped when bgr.
void horizontalPass(const std::uint8_t* row, const columnTaps& taps, int w, bool bgr, std::uint8_t* out) {
    int x = 0;
    // Held here: stores through out could alias the vectors' own pointers otherwise.
    const int* offset = taps.offset.data();
    const std::uint16_t* wts = taps.wts.data();
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    auto one = [&](int i) {
        __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[i])), zero);
        __m128i m = _mm_mullo_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(wts + 8 * i)));
        return _mm_add_epi16(m, _mm_srli_si128(m, 8));  // low four lanes: left + right
    };
    auto two = [&](int i) {
        __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(one(i), one(i + 1)), half), 8);
        if (bgr) {
            v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
            v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
        }
        return v;
    };
    for (; x + 4 <= w; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(two(x), two(x + 2)));
#endif
    const int order[4] = {bgr ? 2 : 0, 1, bgr ? 0 : 2, 3};
    for (; x < w; ++x) {
        const std::uint8_t* p = row + offset[x];
        unsigned wa = wts[8 * x], wb = wts[8 * x + 4];
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = static_cast<std::uint8_t>((p[order[c]] * wa + p[4 + order[c]] * wb + 128) >> 8);
    }
}

// A picture scaled to cover a w × h screen, made row by row.
class coverScaler {
public:
    coverScaler(const rgbaImage& pic, int w, int h, bool bgr) : pic_(pic), w_(w), h_(h), bgr_(bgr) {
        valid_ = pic.width >= 1 && pic.height >= 1 &&
                 pic.pix.size() >= static_cast<std::size_t>(pic.width) * pic.height * 4;
        if (!valid_) return;
        double s = std::max(static_cast<double>(w) / pic.width, static_cast<double>(h) / pic.height);
        sx_ = centredSpan(pic.width, w / s);
        sy_ = centredSpan(pic.height, h / s);
        taps_.offset.resize(static_cast<std::size_t>(w));
        taps_.wts.resize(static_cast<std::size_t>(w) * 8);
        for (int i = 0; i < w; ++i) {
            int index;
            unsigned wt;
            samplePosition(sx_, w, i, index, wt);
            taps_.offset[i] = (index - sx_.first) * 4;
            for (int c = 0; c < 4; ++c) {
                taps_.wts[8 * i + c] = static_cast<std::uint16_t>(256 - wt);
                taps_.wts[8 * i + 4 + c] = static_cast<std::uint16_t>(wt);
            }
        }
    }

    // Rows first ≤ y < last into out, the whole w × h × 4 picture; black when the
    // picture has no pixels. blended is the caller's room for one source row.
    void rows(int first, int last, std::uint8_t* out, std::vector<std::uint8_t>& blended) const {
        const std::size_t rowBytes = static_cast<std::size_t>(w_) * 4;
        if (!valid_) {
            std::fill(out + first * rowBytes, out + last * rowBytes, std::uint8_t{0});
            return;
        }
        const int spanPixels = sx_.last - sx_.first;
        blended.resize(static_cast<std::size_t>(spanPixels + 1) * 4);
        for (int y = first; y < last; ++y) {
            int index;
            unsigned wy;
            samplePosition(sy_, h_, y, index, wy);
            int next = std::min(index + 1, sy_.last - 1);
            verticalPass(pic_.row(index) + 4 * sx_.first, pic_.row(next) + 4 * sx_.first, wy, spanPixels,
                         blended.data());
            horizontalPass(blended.data(), taps_, w_, bgr_, out + y * rowBytes);
        }
    }

private:
    const rgbaImage& pic_;
    int w_, h_;
    bool bgr_;
    bool valid_ = false;
    sourceSpan sx_{0, 1}, sy_{0, 1};
    columnTaps taps_;
};

// Fills out (w × h × 4 bytes, reused when it already has that size).
void coverScaleInto(const rgbaImage& pic, int w, int h, bool bgr, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(w) * h * 4);
    const coverScaler scaler(pic, w, h, bgr);
    forEachBand(h, [&](int firstRow, int lastRow) {
        std::vector<std::uint8_t> blended;
        scaler.rows(firstRow, lastRow, out.data(), blended);
    });
}

// ---- Composing ----

struct composeParams {
    float l;                // depth of the middle darkening
    float k;                // 256 × brightness
    std::uint16_t tint[4];  // each channel's share of the factor, out of 256
};

// The four channel multipliers of a pixel whose darkening factor is f.
void channelFactors(unsigned f, const composeParams& p, std::uint16_t* out) {
    for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint16_t>(f * p.tint[c] >> 8);
}

// The darkening factor where the squared distance from the ellipse's centre, in
// units of its radii, is q.
float darkFactor(float q, const composeParams& p) {
    const float t = q < 1.0f ? smoothstep(1.0f - std::sqrt(q)) : 0.0f;
    return (1.0f - t * p.l) * p.k;
}

// The factors of a row whose samples lie step pixels apart (qs: the column term of
// each sample; the row's term is qy): exact at the samples, on straight lines in
// between. Each pixel gets its four channel multipliers for the compose step; f
// receives step × (samples − 1) pixels, or samples when the step is 1.
void factorRow(const float* qs, int samples, int step, float qy, const composeParams& p, float* exact,
               std::uint16_t* f) {
    int j = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
    const __m128 vqy = _mm_set1_ps(qy), vl = _mm_set1_ps(p.l), vk = _mm_set1_ps(p.k);
    for (; j + 4 <= samples; j += 4) {
        __m128 q = _mm_add_ps(_mm_loadu_ps(qs + j), vqy);
        __m128 inside = _mm_cmplt_ps(q, one);
        __m128 e = _mm_sub_ps(one, _mm_sqrt_ps(_mm_min_ps(q, one)));
        __m128 t = _mm_and_ps(_mm_mul_ps(_mm_mul_ps(e, e), _mm_sub_ps(three, _mm_mul_ps(two, e))), inside);
        _mm_storeu_ps(exact + j, _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(t, vl)), vk));
    }
#endif
    for (; j < samples; ++j) exact[j] = darkFactor(qs[j] + qy, p);

    const int pixels = step == 1 ? samples : step * (samples - 1);
    int x = 0;
#if defined(__SSE2__)
    // f × tint ≤ 256 × 256 − 1 fits 16 bits.
    const __m128i tint = _mm_setr_epi16(static_cast<short>(p.tint[0]), static_cast<short>(p.tint[1]),
                                        static_cast<short>(p.tint[2]), static_cast<short>(p.tint[3]),
                                        static_cast<short>(p.tint[0]), static_cast<short>(p.tint[1]),
                                        static_cast<short>(p.tint[2]), static_cast<short>(p.tint[3]));
    auto store4 = [&](__m128 v, int at) {
        __m128i i = _mm_cvttps_epi32(v);
        i = _mm_packs_epi32(i, i);
        i = _mm_unpacklo_epi16(i, i);  // f0 f0 f1 f1 f2 f2 f3 f3
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi32(i, i), tint), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi32(i, i), tint), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f + 4 * at), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f + 4 * at + 8), hi);
    };
    if (step == 1) {
        for (; x + 4 <= pixels; x += 4) store4(_mm_loadu_ps(exact + x), x);
    } else if (step == 8) {
        const __m128 first = _mm_setr_ps(0, 1, 2, 3), second = _mm_setr_ps(4, 5, 6, 7);
        for (; x + 8 <= pixels; x += 8) {
            const float a = exact[x / 8], slope = (exact[x / 8 + 1] - a) * 0.125f;
            const __m128 va = _mm_set1_ps(a), vs = _mm_set1_ps(slope);
            store4(_mm_add_ps(va, _mm_mul_ps(vs, first)), x);
            store4(_mm_add_ps(va, _mm_mul_ps(vs, second)), x + 4);
        }
    }
#endif
    for (; x < pixels; ++x) {
        const int i = x / step, r = x % step;
        const float v = r == 0 ? exact[i] : exact[i] + (exact[i + 1] - exact[i]) * (static_cast<float>(r) / step);
        channelFactors(static_cast<unsigned>(v), p, f + 4 * x);
    }
}

#if defined(__SSE2__)
// With stream, aligned rows are written past the processor's caches, which spares
// reading them in first.
bool streams(bool stream, const std::uint8_t* out) {
    return stream && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0;
}

void storePixels(std::uint8_t* out, __m128i v, bool stream) {
    if (stream)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
}
#endif

// A run of n pixels of one picture scaled by each pixel's channel multipliers (f as
// factorRow writes it); alpha 255.
void shadeRow(const std::uint8_t* pic, const std::uint16_t* f, int n, bool stream, std::uint8_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const bool streamOut = streams(stream, out);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= n; x += 4) {
        // With the value in the high byte of a lane, the top 16 bits of
        // (v × 256) × m are (v × m) >> 8, the plain formula's integer.
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pic + 4 * x));
        const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, s),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 4 * x)));
        const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, s),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 4 * x + 8)));
        storePixels(out + 4 * x, _mm_or_si128(_mm_packus_epi16(lo, hi), alpha), streamOut);
    }
#endif
    for (; x < n; ++x) {
        for (int c = 0; c < 3; ++c) out[4 * x + c] = static_cast<std::uint8_t>(pic[4 * x + c] * f[4 * x + c] >> 8);
        out[4 * x + 3] = 255;
    }
}

// The same with night and day blended first, the day weighing b out of 256.
void blendRow(const std::uint8_t* night, const std::uint8_t* day, const std::uint16_t* f, int n, unsigned b,
              bool stream, std::uint8_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const bool streamOut = streams(stream, out);
    const __m128i zero = _mm_setzero_si128(), byteMask = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i wd = _mm_set1_epi16(static_cast<short>(b)), wn = _mm_set1_epi16(static_cast<short>(256 - b));
    for (; x + 4 <= n; x += 4) {
        // n × (256 − b) + d × b ≤ 255 × 256 fits 16 bits; its high byte is the blend.
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(day + 4 * x));
        const __m128i nn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(night + 4 * x));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(nn, zero), wn),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wd));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(nn, zero), wn),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wd));
        lo = _mm_mulhi_epu16(_mm_and_si128(lo, byteMask), _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 4 * x)));
        hi = _mm_mulhi_epu16(_mm_and_si128(hi, byteMask),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 4 * x + 8)));
        storePixels(out + 4 * x, _mm_or_si128(_mm_packus_epi16(lo, hi), alpha), streamOut);
    }
#endif
    for (; x < n; ++x) {
        for (int c = 0; c < 3; ++c) {
            const unsigned v = (night[4 * x + c] * (256 - b) + day[4 * x + c] * b) >> 8;
            out[4 * x + c] = static_cast<std::uint8_t>(v * f[4 * x + c] >> 8);
        }
        out[4 * x + 3] = 255;
    }
}

// The weight of the day picture, 0 to 256, for a quantised day factor.
unsigned dayWeight(int key) {
    return static_cast<unsigned>(256.0f * smoothstep(clamp01(static_cast<float>(key) / backdropKeySteps)));
}

// The darkening of one frame round the column of the central content: the day
// factor's brightness and tint, and the ellipse's column terms sampled along the
// area's run of pixels.
struct darkening {
    composeParams p{};
    float cy = 0, ry = 1;
    int step = 1;           // pixels between samples
    int samples = 0;
    int lead = 0;           // pixels from the first sample to the area's first pixel
    std::vector<float> qs;  // the column term of each sample

    // The channel multipliers of row y into factors; exact is room for the samples.
    void row(int y, float* exact, std::vector<std::uint16_t>& factors) const {
        const float ty = (y + 0.5f - cy) / ry, qy = ty * ty;
        if (qy >= 1.0f)
            for (std::size_t i = 0; i < factors.size(); i += 4)  // beyond the ellipse
                channelFactors(static_cast<unsigned>(p.k), p, factors.data() + i);
        else
            factorRow(qs.data(), samples, step, qy, p, exact, factors.data());
    }
};

darkening darkeningFor(int key, unsigned b, bool bgr, bool darkNight, float left, float right, int w, int h,
                       const pixelBox& box) {
    darkening d;
    const float a = smoothstep(clamp01(static_cast<float>(key) / backdropKeySteps));
    // Bright by day, like the picture itself; dimmer at night.
    const float m = 0.94f - 0.14f * a;
    d.p.l = 0.14f + 0.1f * a;
    d.p.k = 256.0f * m;
    // The night of a picture that has none is the day picture darker and bluer, each
    // channel × (100, 112, 168) / 256 red first, mixed into the day by its weight:
    // one multiplier per channel then darkens and tints the day picture alone.
    const unsigned blue[4] = {bgr ? 168u : 100u, 112u, bgr ? 100u : 168u, 256u};
    for (int c = 0; c < 4; ++c)
        d.p.tint[c] = static_cast<std::uint16_t>(darkNight ? (blue[c] * (256 - b) + 256 * b) >> 8 : 256);

    const float cx = (left + right) / 2, rx = std::max(0.95f * (right - left), 0.45f * w);
    d.cy = 0.5f * h;
    d.ry = 0.75f * h;
    // Across a wide ellipse the factor bends so slowly that straight lines between
    // exact values 8 pixels apart stay within a tenth of a step of it. The samples
    // sit at multiples of the step, so a pixel gets the same factor whatever the
    // area it is painted for.
    d.step = rx >= 256 ? 8 : 1;
    const int runPixels = box.empty() ? 0 : box.x1 - box.x0;
    const int sampleX = box.empty() ? 0 : box.x0 - box.x0 % d.step;
    d.lead = box.x0 - sampleX;
    d.samples = d.step == 1 ? runPixels : (d.lead + runPixels + d.step - 1) / d.step + 1;
    d.qs.resize(static_cast<std::size_t>(d.samples));
    for (int j = 0; j < d.samples; ++j) {
        float q = (sampleX + j * d.step + 0.5f - cx) / rx;
        d.qs[j] = q * q;
    }
    return d;
}

// Writes rows of the area into dst: night and day blended by the day's weight b,
// or one picture alone, times each pixel's multipliers.
struct rowWriter {
    std::span<std::uint8_t> dst;
    int stride;
    pixelBox box;
    int w;
    const std::uint8_t* day;
    const std::uint8_t* night;
    unsigned b;
    bool blending;  // both pictures are shown
    bool useDay;    // the one picture shown, when not blending
    bool stream;    // a whole frame: written past the caches

    int runPixels() const { return box.empty() ? 0 : box.x1 - box.x0; }

    // Row y of the area, composed straight into dst; a row that dst ends inside is
    // composed aside and cut.
    void compose(int y, const std::uint16_t* f, std::vector<std::uint8_t>& cut) const {
        const int n = runPixels();
        const std::size_t runBytes = static_cast<std::size_t>(n) * 4;
        const std::size_t to = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + box.x0 * 4u;
        if (to >= dst.size()) return;
        const bool fits = runBytes <= dst.size() - to;
        if (!fits) cut.resize(runBytes);
        std::uint8_t* out = fits ? dst.data() + to : cut.data();
        const std::size_t at = (static_cast<std::size_t>(y) * w + box.x0) * 4u;
        if (blending)
            blendRow(night + at, day + at, f, n, b, stream, out);
        else
            shadeRow((useDay ? day : night) + at, f, n, stream, out);
        if (!fits) std::memcpy(dst.data() + to, cut.data(), dst.size() - to);
    }
};

// The pictures being scaled during this paint, each into its buffer.
struct pictureScaling {
    const coverScaler* day = nullptr;
    const coverScaler* night = nullptr;
    std::uint8_t* dayOut = nullptr;
    std::uint8_t* nightOut = nullptr;

    bool any() const { return day || night; }
    void rows(int first, int last, std::vector<std::uint8_t>& blended) const {
        if (first >= last) return;
        if (day) day->rows(first, last, dayOut, blended);
        if (night) night->rows(first, last, nightOut, blended);
    }
};

// Rows y and h − 1 − y lie equally far from the middle row, so they share their
// darkening factors: this paints the pairs lo + firstPair to lo + lastPair, eight
// at a time, scaling each stretch of rows (and its mirror) first so that it is
// composed while fresh in the processor's cache.
void paintRowPairs(int firstPair, int lastPair, int lo, int h, const darkening& dark, const pictureScaling& scaling,
                   const rowWriter& out) {
    std::vector<float> exact(static_cast<std::size_t>(dark.samples));
    std::vector<std::uint16_t> factors(static_cast<std::size_t>(dark.samples) * dark.step * 4);
    const std::uint16_t* f = factors.data() + 4 * dark.lead;  // the area's first pixel
    std::vector<std::uint8_t> blended, cut;
    auto inBox = [&](int y) { return y >= out.box.y0 && y < out.box.y1; };
    for (int p0 = lo + firstPair; p0 < lo + lastPair; p0 += 8) {
        const int p1 = std::min(lo + lastPair, p0 + 8);
        if (scaling.any()) {
            scaling.rows(p0, p1, blended);
            scaling.rows(std::max(h - p1, p1), h - p0, blended);  // the mirrored rows not in [p0, p1)
        }
        for (int y = p0; y < p1; ++y) {
            const int mirror = h - 1 - y;
            const bool top = inBox(y), bottom = mirror != y && inBox(mirror);
            if (!top && !bottom) continue;
            dark.row(y, exact.data(), factors);
            if (top) out.compose(y, f, cut);
            if (bottom) out.compose(mirror, f, cut);
        }
    }
#if defined(__SSE2__)
    if (out.stream) _mm_sfence();  // the streamed rows are all out before the frame is used
#endif
}

}  // namespace

bool backdropAvailable(const backdropSource* source) { return source ? source->day != nullptr : builtinBackdropPresent(); }

std::vector<std::uint8_t> coverScale(const rgbaImage& pic, int w, int h, bool bgr) {
    std::vector<std::uint8_t> out;
    if (w >= 1 && h >= 1) coverScaleInto(pic, w, h, bgr, out);
    return out;
}

bool backdropCache::paint(const backdropSource* source, std::span<std::uint8_t> dst, int stride, int width,
                          int height, bool bgrOrder, float dayFactor, float left, float right, pixelBox area) {
    if (width < 1 || height < 1 || !backdropAvailable(source)) return false;
    // The day factor is quantised so that close factors give the same frame.
    const int k = static_cast<int>(std::round(clamp01(dayFactor) * backdropKeySteps));
    const unsigned b = dayWeight(k);
    // The built-in landscape has its own night picture, decoded only when shown;
    // it is held while painting.
    std::shared_ptr<const backdropSource> builtin;
    if (!source) {
        builtin = builtinBackdrop(b < 256, b > 0);
        if (!builtin) return false;
        source = builtin.get();
    }

    if (w != width || h != height || bgr != bgrOrder || srcID != source->id) {
        w = width;
        h = height;
        bgr = bgrOrder;
        srcID = source->id;
        darkNight = !builtin && !source->night;
        dayReady = nightReady = false;
    }

    // Only the pictures this factor shows are scaled: a break is all day or all night.
    const bool needDay = b > 0 || darkNight, needNight = b < 256 && !darkNight;
    const bool scaleDay = needDay && !dayReady, scaleNight = needNight && !nightReady;
    const pixelBox box = intersect(area, {0, 0, w, h});
    if (box.empty() && !scaleDay && !scaleNight) return true;

    // The buffers are reused when the size stays, which spares clearing them.
    const std::size_t size = static_cast<std::size_t>(w) * h * 4;
    if (scaleDay) day.resize(size);
    if (scaleNight) night.resize(size);
    const std::optional<coverScaler> dayScaler =
        scaleDay ? std::optional<coverScaler>(std::in_place, *source->day, w, h, bgr) : std::nullopt;
    const std::optional<coverScaler> nightScaler =
        scaleNight ? std::optional<coverScaler>(std::in_place, *source->night, w, h, bgr) : std::nullopt;
    const pictureScaling scaling{dayScaler ? &*dayScaler : nullptr, nightScaler ? &*nightScaler : nullptr, day.data(),
                                 night.data()};

    const darkening dark = darkeningFor(k, b, bgr, darkNight, left, right, w, h, box);
    // Pure night or pure day (the usual case: a break is one or the other) skips the
    // blend; so does a night made from the day picture. A whole frame is more than
    // the processor's caches hold: no use reading it in.
    const rowWriter out{dst,         stride, box, w, day.data(), night.data(), b, needDay && needNight, needDay,
                        box == pixelBox{0, 0, w, h}};

    // The pairs of the area only, or all of them while a picture is being scaled.
    const int half = (h + 1) / 2;
    const int lo = scaling.any() || box.empty() ? 0 : std::max(0, std::min(box.y0, h - box.y1));
    const int hi = scaling.any() || box.empty() ? half : std::min(half, std::max(box.y1, h - box.y0));
    auto pairs = [&](int firstPair, int lastPair) { paintRowPairs(firstPair, lastPair, lo, h, dark, scaling, out); };
    // Threads pay for themselves on large areas only: the boxes of a steady frame
    // are composed here.
    if (scaling.any() || static_cast<long long>(out.runPixels()) * (hi - lo) >= 256 * 1024)
        forEachBand(hi - lo, pairs);
    else
        pairs(0, hi - lo);
    dayReady = dayReady || scaleDay;
    nightReady = nightReady || scaleNight;
    return true;
}

}  // namespace kalmeo
