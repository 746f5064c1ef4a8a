#pragma once
// One process-wide uniform generator, safe for concurrent use and seeded from the
// system's random source; ids and tokens come from the cryptographic source.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kalmeo {

std::uint64_t randomU64();
// Uniform in [0, 1) with 53 bits of precision.
double uniform01();
// Uniform integer in [lo, hi], both included.
int between(int lo, int hi);
// Uniform index in [0, n); n must be positive.
std::size_t randomIndex(std::size_t n);

template <class T>
void shuffleInPlace(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[randomIndex(i)]);
}

// Bytes from the cryptographic source; false when the source failed.
bool cryptoRandom(void* out, std::size_t n);
// Lower-case hexadecimal text of n cryptographic random bytes.
std::string hexId(std::size_t nbytes);

}  // namespace kalmeo
