#pragma once
// One HTTP(S) GET through the platform's client (WinHTTP on Windows, libcurl
// elsewhere), abandoned when it takes longer than its time limit in all.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/time.hpp"

namespace kalmeo {

struct httpGetAnswer {
    int status = 0;
    std::string body;
};

// The answer to a version check is a few bytes: a longer body is refused rather
// than read into memory.
inline constexpr std::size_t httpGetBodyLimit = 64 * 1024;

// Follows redirects on the same host only, never from https to http; refuses a
// body longer than httpGetBodyLimit; gives up, worker included, at the limit.
result<httpGetAnswer> httpGet(const std::string& url, duration limit);

// Whether a redirect from one absolute URL to another may be followed: same host
// (letter case ignored), and https stays https.
bool redirectAllowed(std::string_view from, std::string_view to);

}  // namespace kalmeo
