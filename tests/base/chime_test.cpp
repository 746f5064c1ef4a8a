/*
 * Tests the generated break chimes by decoding their WAV bytes. le reads little-endian fields, and
 * pcmOf turns the 16-bit samples after the 44-byte header into values in [-1, 1). powerAt, peakOf
 * and rmsOf measure windows given in seconds or sample indices. Each test runs over both bells,
 * covering the header, the level and the ends, the partials, and the decay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "base/chime.hpp"

namespace kalmeo {
namespace chime_test {

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Builds the value from the last byte down, so the bytes 0x34 0x12 read as 0x1234.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::vector<double> pcmOf(const std::string& wav) {
    std::vector<double> out;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(le(wav, i, 2)) / 32768.0);
    return out;
}

constexpr double rate = 44100;
// The sample index of a time: 0.001 s is sample 44.
std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * rate); }

// Power at one frequency over [from, to) seconds, through a Hann window
// (Goertzel's recurrence).
double powerAt(const std::vector<double>& x, double hz, double from, double to) {
    // n samples starting at a. The Hann window w is 0 at the first and last sample, which limits
    // leakage from nearby frequencies.
    const std::size_t a = at(from), n = at(to) - a;
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        double s = x[a + i] * w + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // The squared magnitude of the windowed DFT term at hz, taken from the recurrence's last two
    // values.
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

double peakOf(const std::vector<double>& x, std::size_t from, std::size_t to) {
    double p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(x[i]));
    return p;
}

double rmsOf(const std::vector<double>& x, double from, double to) {
    double sum = 0;
    for (std::size_t i = at(from); i < at(to); ++i) sum += x[i] * x[i];
    // Root mean square over [from, to) seconds.
    return std::sqrt(sum / static_cast<double>(at(to) - at(from)));
}

struct bell {
    chime which;
    const char* name;
    double fundamental;  // Hz
};
const bell bells[] = {{chime::breakEnd, "end", 784}, {chime::breakStart, "start", 523.25}};

TEST(Chime, IsAValidShortMonoWavFile) {
    for (const bell& b : bells) {
        SCOPED_TRACE(b.name);
        const std::string& w = chimeWav(b.which);
        ASSERT_GE(w.size(), 44u);
        EXPECT_EQ(w.substr(0, 4), "RIFF");
        // The RIFF size counts everything after its first 8 bytes; the data size counts everything
        // after the 44-byte header.
        EXPECT_EQ(le(w, 4, 4), w.size() - 8);
        EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(w, 16, 4), 16u);
        EXPECT_EQ(le(w, 20, 2), 1u) << "PCM";
        EXPECT_EQ(le(w, 22, 2), 1u) << "mono";
        EXPECT_EQ(le(w, 24, 4), 44100u);
        // Byte rate is 44100 samples times 2 bytes, with a block align of 2 and 16 bits per
        // sample.
        EXPECT_EQ(le(w, 28, 4), 88200u);
        EXPECT_EQ(le(w, 32, 2), 2u);
        EXPECT_EQ(le(w, 34, 2), 16u);
        EXPECT_EQ(w.substr(36, 4), "data");
        EXPECT_EQ(le(w, 40, 4), w.size() - 44);
        // Two bytes per sample at 44100 samples per second.
        double seconds = (w.size() - 44) / 2 / rate;
        EXPECT_GT(seconds, 0.4);
        EXPECT_LT(seconds, 1.0);
        // The same address on a second call shows the wave is built once and kept.
        EXPECT_EQ(&w, &chimeWav(b.which)) << "made once";
    }
    EXPECT_NE(chimeWav(chime::breakEnd), chimeWav(chime::breakStart));
}

TEST(Chime, PeaksWellBelowFullScaleAndStartsAndEndsWithoutAClick) {
    for (const bell& b : bells) {
        SCOPED_TRACE(b.name);
        std::vector<double> x = pcmOf(chimeWav(b.which));
        double peak = peakOf(x, 0, x.size());
        EXPECT_LE(peak, 0.36);
        EXPECT_GE(peak, 0.30) << "and still heard";
        EXPECT_EQ(x.front(), 0);
        EXPECT_EQ(x.back(), 0);
        // A rise over the first millisecond, 44 samples, and a fade to near silence over the last.
        EXPECT_LT(peakOf(x, 0, at(0.001)), 0.1 * peak) << "first millisecond";
        EXPECT_LT(peakOf(x, x.size() - at(0.001), x.size()), 0.01 * peak) << "last millisecond";
        // No jump between neighbouring samples at either end, as a cut would make.
        for (std::size_t i = 1; i < at(0.002); ++i) ASSERT_LT(std::abs(x[i] - x[i - 1]), 0.05 * peak) << i;
        for (std::size_t i = x.size() - at(0.002); i < x.size(); ++i)
            ASSERT_LT(std::abs(x[i] - x[i - 1]), 0.01 * peak) << i;
    }
}

// A bell, not a beep or noise: its energy sits at its three partials (a struck
// bar's 1 : 2.76 : 5.40), far above what lies between them.
TEST(Chime, RingsAtItsPartials) {
    for (const bell& b : bells) {
        SCOPED_TRACE(b.name);
        std::vector<double> x = pcmOf(chimeWav(b.which));
        double between = 0;
        // The ratios lie between and beyond the partials 1, 2.76 and 5.40. The loudest of them
        // sets the floor the partials must clear.
        for (double r : {0.5, 1.5, 2.2, 3.5, 4.4, 6.5}) between = std::max(between, powerAt(x, b.fundamental * r, 0.01, 0.21));
        // 1000 times the power is 30 dB, 50 times about 17 dB, and 5 times about 7 dB.
        EXPECT_GT(powerAt(x, b.fundamental, 0.01, 0.21), 1000 * between);
        EXPECT_GT(powerAt(x, b.fundamental * 2.76, 0.01, 0.21), 50 * between);
        EXPECT_GT(powerAt(x, b.fundamental * 5.40, 0.01, 0.21), 5 * between);
    }
    // The start chime is the lower one.
    std::vector<double> end = pcmOf(chimeWav(chime::breakEnd)), start = pcmOf(chimeWav(chime::breakStart));
    EXPECT_GT(powerAt(start, 523.25, 0.01, 0.21), 1000 * powerAt(end, 523.25, 0.01, 0.21));
}

TEST(Chime, Decays) {
    for (const bell& b : bells) {
        SCOPED_TRACE(b.name);
        std::vector<double> x = pcmOf(chimeWav(b.which));
        double previous = INFINITY;
        // Consecutive 0.1 s windows from 0.02 s on must each hold under 80% of the previous
        // window's power at the fundamental. The first window is compared with infinity.
        for (double from = 0.02; from + 0.1 <= 0.8; from += 0.1) {
            double p = powerAt(x, b.fundamental, from, from + 0.1);
            EXPECT_LT(p, 0.8 * previous) << "from " << from << " s";
            previous = p;
        }
        // An RMS ratio of 0.1 is 20·log10(0.1) = -20 dB.
        EXPECT_LT(rmsOf(x, 0.75, 0.85), 0.1 * rmsOf(x, 0.01, 0.11)) << "20 dB down";
    }
}

}  // namespace chime_test
}  // namespace kalmeo
