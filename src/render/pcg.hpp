#pragma once
// The PCG-DXSM generator (128-bit linear congruential state, "double xorshift
// multiply" output): small, fast and fully determined by its seed, so a break can
// draw the same stars and clouds in every frame.
#include <cstdint>

namespace kalmeo {

class pcgDxsm {
public:
    pcgDxsm(std::uint64_t hi, std::uint64_t lo) : state_((static_cast<u128>(hi) << 64) | lo) {}

    std::uint64_t next() {
        state_ = state_ * multiplier + increment;
        std::uint64_t hi = static_cast<std::uint64_t>(state_ >> 64);
        const std::uint64_t lo = static_cast<std::uint64_t>(state_) | 1;
        hi ^= hi >> 32;
        hi *= cheapMultiplier;
        hi ^= hi >> 48;
        hi *= lo;
        return hi;
    }
    // [0, 1) from 24 bits of a draw.
    float nextFloat() { return static_cast<float>((next() >> 32) & 0xFFFFFF) / 16777216.0f; }
    // [0, 1) from 53 bits of a draw.
    double nextDouble() { return static_cast<double>(next() & ((std::uint64_t(1) << 53) - 1)) / 9007199254740992.0; }

private:
    using u128 = unsigned __int128;
    static constexpr u128 multiplier = (static_cast<u128>(0x2360ED051FC65DA4ull) << 64) | 0x4385DF649FCCF645ull;
    static constexpr u128 increment = (static_cast<u128>(0x5851F42D4C957F2Dull) << 64) | 0x14057B7EF767814Full;
    static constexpr std::uint64_t cheapMultiplier = 0xDA942042E4DD58B5ull;
    u128 state_;
};

}  // namespace kalmeo
