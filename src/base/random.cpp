/*
 * A single Mersenne Twister behind a mutex, built on first use, serves every uniform draw; hexId
 * asks the cryptographic source directly and falls back to that generator only when the source
 * fails.
 */
#include "base/random.hpp"

#include <mutex>
#include <random>

#include "base/text.hpp"

namespace kalmeo {
namespace {

struct sharedGenerator {
    std::mutex mutex;
    std::mt19937_64 engine;
    sharedGenerator() {
        std::uint64_t seed[4]{};
        if (!cryptoRandom(seed, sizeof seed)) {
            std::random_device rd;
            // When the cryptographic source fails, two 32-bit draws fill each of the four seed
            // words.
            for (auto& s : seed) s = (std::uint64_t(rd()) << 32) ^ rd();
        }
        std::seed_seq seq{seed[0], seed[1], seed[2], seed[3]};
        engine.seed(seq);
    }
};

sharedGenerator& generator() {
    static sharedGenerator g;
    return g;
}

}  // namespace

std::uint64_t randomU64() {
    auto& g = generator();
    std::lock_guard lock(g.mutex);
    return g.engine();
}

// The top 53 bits times 2^-53: the largest result is 1 - 2^-53, never 1.
double uniform01() { return static_cast<double>(randomU64() >> 11) * 0x1.0p-53; }

std::size_t randomIndex(std::size_t n) {
    // Rejection keeps the draw unbiased.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t r;
    // limit is a multiple of n, so the accepted values 0 to limit - 1 give each remainder equally
    // often; for n = 2, limit is 2^64 - 2.
    do r = randomU64();
    while (r >= limit);
    return static_cast<std::size_t>(r % n);
}

int between(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(randomIndex(static_cast<std::size_t>(hi - lo) + 1));
}

std::string hexId(std::size_t nbytes) {
    std::vector<unsigned char> bytes(nbytes);
    if (!cryptoRandom(bytes.data(), nbytes))
        for (auto& b : bytes) b = static_cast<unsigned char>(randomU64());
    return hexText(bytes.data(), bytes.size());
}

}  // namespace kalmeo
