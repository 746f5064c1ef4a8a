/*
 * Turns a JSON number into a 64-bit integer by truncation and clamping; exact is only ever
 * cleared, so callers start it at true.
 */
#include "base/stored_json.hpp"

#include <cmath>

namespace kalmeo {

std::optional<std::int64_t> wholeNumber(const ojson& v, bool& exact) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
        exact = false;
        return INT64_MAX;
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    // Strings, booleans and NaN give nothing; 3.7 gives 3 and -2.5 gives -2, both clearing exact;
    // infinity passes the fraction test and is clamped below.
    if (!v.is_number_float() || std::isnan(v.get<double>())) return std::nullopt;
    double d = std::trunc(v.get<double>());
    if (d != v.get<double>()) exact = false;
    // 2^63 is the first double beyond the range.
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
        exact = false;
        return d > 0 ? INT64_MAX : INT64_MIN;
    }
    return static_cast<std::int64_t>(d);
}

}  // namespace kalmeo
