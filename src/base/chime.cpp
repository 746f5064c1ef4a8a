#include "base/chime.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kalmeo {

namespace {

// A struck bar's first three modes (1 : 2.76 : 5.40), the higher ones fainter
// and shorter, so the sound is a soft "ding" rather than a beep.
struct partial {
    double ratio, amplitude, decaySeconds;
};
constexpr partial partials[] = {{1.0, 1.0, 0.28}, {2.76, 0.30, 0.12}, {5.40, 0.10, 0.05}};

constexpr double lengthSeconds = 0.9;
constexpr double attackSeconds = 0.008;   // a soft strike: no click at the start
constexpr double releaseSeconds = 0.060;  // the tail is brought to zero: no click at the end

double fundamentalOf(chime which) { return which == chime::breakEnd ? 783.99 : 523.25; }

// Raised cosine from 0 to 1 over x in [0, 1].
double rise(double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(x, 0.0, 1.0)); }

std::vector<std::int16_t> samples(chime which) {
    const auto n = static_cast<std::size_t>(lengthSeconds * chimeSampleRate);
    const double f0 = fundamentalOf(which);
    std::vector<double> wave(n);
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / chimeSampleRate;
        double v = 0;
        for (const partial& p : partials)
            v += p.amplitude * std::exp(-t / p.decaySeconds) * std::sin(2 * std::numbers::pi * f0 * p.ratio * t);
        double envelope = rise(t / attackSeconds) * rise((lengthSeconds - t) / releaseSeconds);
        wave[i] = v * envelope;
    }
    double loudest = 0;
    for (double v : wave) loudest = std::max(loudest, std::abs(v));
    const double scale = loudest > 0 ? chimePeak * 32767 / loudest : 0;
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(std::lround(wave[i] * scale));
    return out;
}

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::string wavFile(const std::vector<std::int16_t>& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);                   // size of the format chunk
    put16(out, 1);                    // PCM
    put16(out, 1);                    // mono
    put32(out, chimeSampleRate);
    put32(out, chimeSampleRate * 2);  // bytes per second
    put16(out, 2);                    // bytes per frame
    put16(out, 16);                   // bits per sample
    out += "data";
    put32(out, dataBytes);
    for (std::int16_t s : pcm) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace

const std::string& chimeWav(chime which) {
    static const std::string end = wavFile(samples(chime::breakEnd));
    static const std::string start = wavFile(samples(chime::breakStart));
    return which == chime::breakEnd ? end : start;
}

}  // namespace kalmeo
