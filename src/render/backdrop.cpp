#include "render/backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/assets.hpp"
#include "render/picture_codec.hpp"
#include "render/pixel_copy.hpp"
#include "render/row_bands.hpp"

namespace kalmeo {
namespace {

// NaN counts as 0, so a bad factor can never reach an integer conversion.
float clamp01(float v) { return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }

float smoothstep(float c) { return c * c * (3.0f - 2.0f * c); }

std::shared_ptr<const rgbaImage> decodeShared(std::optional<std::string_view> bytes) {
    if (!bytes) return nullptr;
    auto pic = decodeJPEG(*bytes);
    if (!pic) return nullptr;
    return std::make_shared<const rgbaImage>(std::move(*pic));
}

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
    unsigned b;      // weight of the day picture, 0 to 256
    float l;         // depth of the middle darkening
    float k;         // 256 × brightness
    unsigned plain;  // the factor outside the ellipse
};

// Darkening factor of each pixel of a row, from the column terms and the row's term.
void factorRow(const float* qx, float qy, int width, const composeParams& p, std::uint16_t* f) {
    int x = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
    const __m128 vqy = _mm_set1_ps(qy), vl = _mm_set1_ps(p.l), vk = _mm_set1_ps(p.k);
    auto four = [&](int at) {
        __m128 q = _mm_add_ps(_mm_loadu_ps(qx + at), vqy);
        __m128 inside = _mm_cmplt_ps(q, one);
        __m128 e = _mm_sub_ps(one, _mm_sqrt_ps(_mm_min_ps(q, one)));
        __m128 t = _mm_and_ps(_mm_mul_ps(_mm_mul_ps(e, e), _mm_sub_ps(three, _mm_mul_ps(two, e))), inside);
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(t, vl)), vk));
    };
    for (; x + 8 <= width; x += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f + x), _mm_packs_epi32(four(x), four(x + 4)));
#endif
    for (; x < width; ++x) {
        float q = qx[x] + qy;
        float t = q < 1.0f ? smoothstep(1.0f - std::sqrt(q)) : 0.0f;
        f[x] = static_cast<std::uint16_t>((1.0f - t * p.l) * p.k);
    }
}

enum class blendKind { nightOnly, darkOnly, dayOnly, mixed, mixedDark };

// The night of a picture that has none is the day picture darker and bluer: each
// channel × (100, 112, 168) / 256, red first.
struct darkening {
    unsigned f[4];
    explicit darkening(bool bgr) : f{bgr ? 168u : 100u, 112u, bgr ? 100u : 168u, 0u} {}
};

// One row: blend night and day, then scale by each pixel's factor; alpha 255. Pure
// night or pure day (the usual case: a break is one or the other) skips the blend,
// which gives the same integers. The dark kinds make the night from the day row.
template <blendKind kind>
void blendRow(const std::uint8_t* night, const std::uint8_t* day, const std::uint16_t* f, int width, unsigned b,
              const darkening& dark, std::uint8_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wd = _mm_set1_epi16(static_cast<short>(b)), wn = _mm_set1_epi16(static_cast<short>(256 - b));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i dk = _mm_setr_epi16(static_cast<short>(dark.f[0]), static_cast<short>(dark.f[1]),
                                      static_cast<short>(dark.f[2]), 0, static_cast<short>(dark.f[0]),
                                      static_cast<short>(dark.f[1]), static_cast<short>(dark.f[2]), 0);
    for (; x + 4 <= width; x += 4) {
        // Every intermediate fits 16 bits: n × (256 − b) + d × b ≤ 255 × 256, v × f ≤ 255 × 256.
        __m128i vlo, vhi;
        if constexpr (kind == blendKind::dayOnly) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(day + 4 * x));
            vlo = _mm_unpacklo_epi8(d, zero);
            vhi = _mm_unpackhi_epi8(d, zero);
        } else {
            __m128i nlo, nhi, dlo, dhi;
            if constexpr (kind == blendKind::nightOnly || kind == blendKind::mixed) {
                __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(night + 4 * x));
                nlo = _mm_unpacklo_epi8(n, zero);
                nhi = _mm_unpackhi_epi8(n, zero);
            }
            if constexpr (kind != blendKind::nightOnly) {
                __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(day + 4 * x));
                dlo = _mm_unpacklo_epi8(d, zero);
                dhi = _mm_unpackhi_epi8(d, zero);
            }
            if constexpr (kind == blendKind::darkOnly || kind == blendKind::mixedDark) {
                nlo = _mm_srli_epi16(_mm_mullo_epi16(dlo, dk), 8);
                nhi = _mm_srli_epi16(_mm_mullo_epi16(dhi, dk), 8);
            }
            if constexpr (kind == blendKind::nightOnly || kind == blendKind::darkOnly) {
                vlo = nlo;
                vhi = nhi;
            } else {
                vlo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(nlo, wn), _mm_mullo_epi16(dlo, wd)), 8);
                vhi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(nhi, wn), _mm_mullo_epi16(dhi, wd)), 8);
            }
        }
        __m128i fs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + x));
        fs = _mm_unpacklo_epi16(fs, fs);  // f0 f0 f1 f1 f2 f2 f3 f3
        __m128i flo = _mm_unpacklo_epi32(fs, fs), fhi = _mm_unpackhi_epi32(fs, fs);
        __m128i rlo = _mm_srli_epi16(_mm_mullo_epi16(vlo, flo), 8);
        __m128i rhi = _mm_srli_epi16(_mm_mullo_epi16(vhi, fhi), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_or_si128(_mm_packus_epi16(rlo, rhi), alpha));
    }
#endif
    constexpr bool darkNight = kind == blendKind::darkOnly || kind == blendKind::mixedDark;
    for (; x < width; ++x) {
        std::uint8_t* o = out + 4 * x;
        unsigned fx = f[x];
        for (int c = 0; c < 3; ++c) {
            const unsigned d = kind == blendKind::nightOnly ? 0 : day[4 * x + c];
            const unsigned n = darkNight ? d * dark.f[c] >> 8 : kind == blendKind::dayOnly ? 0 : night[4 * x + c];
            const unsigned v = (n * (256 - b) + d * b) >> 8;
            o[c] = static_cast<std::uint8_t>((v * fx) >> 8);
        }
        o[3] = 255;
    }
}

// The weight of the day picture, 0 to 256, for a quantised day factor.
unsigned dayWeight(int key) {
    return static_cast<unsigned>(256.0f * smoothstep(clamp01(static_cast<float>(key) / backdropKeySteps)));
}

}  // namespace

backdropPictures decodeBackdropPictures(std::optional<std::string_view> nightJPEG,
                                        std::optional<std::string_view> dayJPEG) {
    return {decodeShared(nightJPEG), decodeShared(dayJPEG)};
}

std::optional<backdropSource> builtinBackdropFrom(const backdropPictures& pictures) {
    if (!pictures.night || !pictures.day) return std::nullopt;
    return backdropSource{std::string(builtinBackdropID), pictures.night, pictures.day};
}

namespace {

// The built-in landscape: decoded when a break first needs it, dropped when the
// break caches are released.
struct builtinState {
    bool decoded = false;
    std::optional<backdropSource> source;
};
std::mutex builtinLock;
builtinState builtin;

}  // namespace

backdropPictures loadBackdrops() {
    return decodeBackdropPictures(embedded(builtinNightAsset), embedded(builtinDayAsset));
}

const backdropSource* builtinBackdrop() {
    std::lock_guard lock(builtinLock);
    if (!builtin.decoded) {
        builtin.source = builtinBackdropFrom(loadBackdrops());
        builtin.decoded = true;
    }
    return builtin.source ? &*builtin.source : nullptr;
}

void releaseBuiltinBackdrop() {
    std::lock_guard lock(builtinLock);
    builtin = {};
}

std::size_t builtinBackdropBytes() {
    std::lock_guard lock(builtinLock);
    if (!builtin.source) return 0;
    return builtin.source->night->pix.size() + builtin.source->day->pix.size();
}

bool backdropAvailable(const backdropSource* source) {
    if (!source) source = builtinBackdrop();
    return source && source->day;
}

std::vector<std::uint8_t> coverScale(const rgbaImage& pic, int w, int h, bool bgr) {
    std::vector<std::uint8_t> out;
    if (w >= 1 && h >= 1) coverScaleInto(pic, w, h, bgr, out);
    return out;
}

bool backdropCache::paint(const backdropSource* source, std::span<std::uint8_t> dst, int stride, int width,
                          int height, bool bgrOrder, float dayFactor, float left, float right, pixelBox area) {
    if (width < 1 || height < 1 || !backdropAvailable(source)) return false;
    if (!source) source = builtinBackdrop();

    if (pix.empty() || w != width || h != height || bgr != bgrOrder || srcID != source->id) {
        w = width;
        h = height;
        bgr = bgrOrder;
        srcID = source->id;
        darkNight = !source->night;
        dayReady = nightReady = false;
        // The buffers are reused when the size stays, which spares clearing them.
        pix.resize(static_cast<std::size_t>(w) * h * 4);
        key = -1;
    }

    const int k = static_cast<int>(std::round(clamp01(dayFactor) * backdropKeySteps));
    // Only the pictures this factor shows are scaled: a break is all day or all night.
    const unsigned b = dayWeight(k);
    const bool needDay = b > 0 || darkNight, needNight = b < 256 && !darkNight;
    const bool scaleDay = needDay && !dayReady, scaleNight = needNight && !nightReady;
    if (!scaleDay && !scaleNight && k == key && left == col[0] && right == col[1]) {
        copyPixels(pix, w, h, dst, stride, area);
        return true;
    }

    const std::size_t size = static_cast<std::size_t>(w) * h * 4;
    if (scaleDay) day.resize(size);
    if (scaleNight) night.resize(size);
    const std::optional<coverScaler> dayScaler =
        scaleDay ? std::optional<coverScaler>(std::in_place, *source->day, w, h, bgr) : std::nullopt;
    const std::optional<coverScaler> nightScaler =
        scaleNight ? std::optional<coverScaler>(std::in_place, *source->night, w, h, bgr) : std::nullopt;

    const float a = smoothstep(clamp01(static_cast<float>(k) / backdropKeySteps));
    composeParams p{};
    p.b = b;
    // Bright by day, like the picture itself; dimmer at night.
    const float m = 0.94f - 0.14f * a;
    p.l = 0.14f + 0.1f * a;
    p.k = 256.0f * m;
    p.plain = static_cast<unsigned>(p.k);

    const float cx = (left + right) / 2, cy = 0.5f * h;
    const float rx = std::max(0.95f * (right - left), 0.45f * w), ry = 0.75f * h;
    std::vector<float> qx(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        float d = (x + 0.5f - cx) / rx;
        qx[x] = d * d;
    }
    const darkening dark(bgr);
    const blendKind kind = b == 256 ? blendKind::dayOnly
                           : b == 0 ? (darkNight ? blendKind::darkOnly : blendKind::nightOnly)
                                    : (darkNight ? blendKind::mixedDark : blendKind::mixed);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    auto blend = [&](int y, const std::uint16_t* f) {
        const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
        const std::uint8_t* n = needNight ? night.data() + at : nullptr;
        const std::uint8_t* d = needDay ? day.data() + at : nullptr;
        std::uint8_t* out = pix.data() + at;
        switch (kind) {
            case blendKind::nightOnly: blendRow<blendKind::nightOnly>(n, d, f, w, b, dark, out); break;
            case blendKind::darkOnly: blendRow<blendKind::darkOnly>(n, d, f, w, b, dark, out); break;
            case blendKind::dayOnly: blendRow<blendKind::dayOnly>(n, d, f, w, b, dark, out); break;
            case blendKind::mixed: blendRow<blendKind::mixed>(n, d, f, w, b, dark, out); break;
            case blendKind::mixedDark: blendRow<blendKind::mixedDark>(n, d, f, w, b, dark, out); break;
        }
    };

    // Rows y and h − 1 − y lie equally far from the middle row, so they share
    // their darkening factors: the bands go over such pairs. Each stretch of rows
    // is scaled, composed and copied out while it is fresh in the processor's cache.
    forEachBand((h + 1) / 2, [&](int firstPair, int lastPair) {
        std::vector<std::uint16_t> f(static_cast<std::size_t>(w));
        std::vector<std::uint8_t> blended;
        for (int p0 = firstPair; p0 < lastPair; p0 += 8) {
            const int p1 = std::min(lastPair, p0 + 8);
            const int m0 = std::max(h - p1, p1), m1 = h - p0;  // the mirrored rows not in [p0, p1)
            for (auto [from, to] : {std::pair{p0, p1}, std::pair{m0, m1}}) {
                if (from >= to) continue;
                if (dayScaler) dayScaler->rows(from, to, day.data(), blended);
                if (nightScaler) nightScaler->rows(from, to, night.data(), blended);
            }
            for (int y = p0; y < p1; ++y) {
                const float ty = (y + 0.5f - cy) / ry, qy = ty * ty;
                if (qy >= 1.0f)
                    std::fill(f.begin(), f.end(), static_cast<std::uint16_t>(p.plain));  // beyond the ellipse
                else
                    factorRow(qx.data(), qy, w, p, f.data());
                blend(y, f.data());
                if (h - 1 - y >= m0) blend(h - 1 - y, f.data());
            }
            copyPixels(pix, w, h, dst, stride, intersect(area, {0, p0, w, p1}));
            if (m0 < m1) copyPixels(pix, w, h, dst, stride, intersect(area, {0, m0, w, m1}));
        }
    });
    dayReady = dayReady || scaleDay;
    nightReady = nightReady || scaleNight;
    key = k;
    col[0] = left;
    col[1] = right;
    return true;
}

}  // namespace kalmeo
