/*
 * Performs the GET with libcurl. One easy handle is configured once, then the loop performs one
 * request per hop and reads each body into a fresh collected buffer through collect. A 3xx is
 * followed only after redirectAllowed approves its target. Each hop's time-out is the time left
 * before the single deadline, so the limit covers all hops together.
 */
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "update/http_get.hpp"
#include "update/version.hpp"

namespace kalmeo {

namespace {

constexpr int redirectLimit = 10;

struct collected {
    std::string body;
    bool tooLong = false;
};

// Write callback: refuses any chunk that would push the body past httpGetBodyLimit, which also
// covers bodies whose size was not announced. Returning less than size * count makes curl abort
// with a write error.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    auto& c = *static_cast<collected*>(out);
    if (c.body.size() + size * count > httpGetBodyLimit) {
        c.tooLong = true;
        return 0;  // stops the transfer
    }
    c.body.append(data, size * count);
    return size * count;
}

}  // namespace

result<httpGetAnswer> httpGet(const std::string& url, duration limit) {
    static std::once_flag once;
    // curl_global_init must run once per process before handles are used. call_once makes
    // concurrent first calls wait for that one run.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), curl_easy_cleanup);
    if (!h) return error{"client HTTP indisponible"};
    static const std::string agent = "Kalmeo/" + std::string(programVersion);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);  // requests run on background threads
    // Redirects are followed here, one at a time, after checking where they lead.
    curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Lets curl refuse a response whose announced length is already over the limit.
    curl_easy_setopt(h.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(httpGetBodyLimit));
    curl_easy_setopt(h.get(), CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, collect);

    std::string current = url;
    // hop runs from 0 to redirectLimit, so at most 11 requests are made: the first and 10
    // redirects.
    for (int hop = 0; hop <= redirectLimit; ++hop) {
        // Rounding up keeps a sub-millisecond remainder, such as 0.4 ms, at 1 ms. A time-out of 0
        // would mean no time-out to curl.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return error{"délai dépassé"};
        collected got;
        curl_easy_setopt(h.get(), CURLOPT_URL, current.c_str());
        curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &got);
        CURLcode rc = curl_easy_perform(h.get());
        // An abort by collect shows up in rc as a write error, so the flag is tested first to
        // report the size instead.
        if (got.tooLong || rc == CURLE_FILESIZE_EXCEEDED) return error{"réponse trop longue"};
        if (rc != CURLE_OK) return error{curl_easy_strerror(rc)};
        long status = 0;
        curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
        char* next = nullptr;
        // curl reports the absolute redirect target even though it does not follow it. next
        // belongs to the handle, so it is copied into current before the next perform.
        curl_easy_getinfo(h.get(), CURLINFO_REDIRECT_URL, &next);
        // A 3xx without a target is returned as the answer, like any other status.
        if (status / 100 != 3 || !next) return httpGetAnswer{static_cast<int>(status), std::move(got.body)};
        if (!redirectAllowed(current, next)) return error{"redirection refusée vers " + std::string(next)};
        current = next;
    }
    return error{"trop de redirections"};
}

}  // namespace kalmeo
