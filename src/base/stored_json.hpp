#pragma once
// Reading the program's own data files back: how much of a file a reader took in,
// and the counts and times they hold.
#include <cstdint>
#include <optional>

#include "base/json_text.hpp"

namespace kalmeo {

// Nothing (not the expected JSON), all of it, or only part (a member skipped, cut
// or clamped). A file read in part is kept aside before it is replaced, so that
// nothing it held is lost for good.
enum class decodeQuality { unusable, whole, partial };

// A count or a time of a data file: an integer, or the integer part of a number
// written with a fraction; nothing for any other type. exact is cleared when the
// value had to change (a fraction dropped, beyond the 64-bit range).
std::optional<std::int64_t> wholeNumber(const ojson& v, bool& exact);

}  // namespace kalmeo
