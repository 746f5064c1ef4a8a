/*
 * Parses exactly three dot-separated decimal numbers after trimming white space, and orders
 * versions by those numbers, first number first.
 */
#include "update/version.hpp"

#include <limits>
#include <string>

#include "base/text.hpp"

namespace kalmeo {

std::optional<versionNumbers> parseVersion(std::string_view text) {
    std::string s = trimSpace(text);
    versionNumbers out{};
    std::size_t part = 0, i = 0;
    for (;;) {
        if (part == out.size()) return std::nullopt;
        std::size_t start = i;
        std::uint64_t n = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            auto digit = static_cast<std::uint64_t>(s[i] - '0');
            // Refuses a number that would overflow 64 bits.
            if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
            n = n * 10 + digit;
        }
        if (i == start) return std::nullopt;
        out[part++] = n;
        if (i == s.size()) break;
        if (s[i] != '.') return std::nullopt;
        ++i;
    }
    if (part != out.size()) return std::nullopt;
    return out;
}

bool newerVersion(std::string_view a, std::string_view b) {
    auto x = parseVersion(a), y = parseVersion(b);
    if (!x || !y) return false;
    // std::array compares element by element, so 1.10.0 is newer than 1.9.5.
    return *x > *y;
}

}  // namespace kalmeo
