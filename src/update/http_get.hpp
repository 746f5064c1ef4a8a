#pragma once
// One HTTP(S) GET through the platform's client (WinHTTP on Windows, libcurl
// elsewhere), abandoned when it takes longer than its time limit in all.
#include <string>

#include "base/result.hpp"
#include "base/time.hpp"

namespace kalmeo {

struct httpGetAnswer {
    int status = 0;
    std::string body;
};

result<httpGetAnswer> httpGet(const std::string& url, duration limit);

}  // namespace kalmeo
