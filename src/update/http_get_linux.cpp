#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "update/http_get.hpp"
#include "update/version.hpp"

namespace kalmeo {

namespace {

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

result<httpGetAnswer> httpGet(const std::string& url, duration limit) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), curl_easy_cleanup);
    if (!h) return error{"client HTTP indisponible"};
    httpGetAnswer out;
    static const std::string agent = "Kalmeo/" + std::string(programVersion);
    long ms = static_cast<long>(std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::milliseconds>(limit).count()));
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);  // requests run on background threads
    curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.get(), CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &out.body);
    CURLcode rc = curl_easy_perform(h.get());
    if (rc != CURLE_OK) return error{curl_easy_strerror(rc)};
    long status = 0;
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
    out.status = static_cast<int>(status);
    return out;
}

}  // namespace kalmeo
