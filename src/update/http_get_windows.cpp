/*
 * Performs the GET with WinHTTP. httpGet starts a detached worker that runs fetch, and waits for
 * it no longer than the limit. fetch calls fetchOnce once per hop, each time with a new session,
 * connection and request, and checks every redirect with redirectAllowed. fetchOnce reports a 3xx
 * with its Location made absolute by resolveLocation. Caller and worker share a fetchState through
 * a shared_ptr, so whichever ends last frees it, and both stop at the same deadline.
 */
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/text.hpp"
#include "update/http_get.hpp"
#include "update/version.hpp"

namespace kalmeo {

namespace {

// WinHTTP's own time-outs apply to each phase, not to the whole request, so the
// request runs on a worker and the caller stops waiting at the limit; the worker
// bounds each phase by the time left and stops reading at the limit too.
struct fetchState {
    std::mutex mu;
    std::condition_variable cv;
    // Set together with answer under mu. The caller reads answer only once done is true.
    bool done = false;
    result<httpGetAnswer> answer = error{"requête interrompue"};
};

// Owns one WinHTTP handle and closes it on destruction. Copying is deleted so that no second owner
// closes it again.
struct handle {
    HINTERNET h = nullptr;
    explicit handle(HINTERNET v) : h(v) {}
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    ~handle() {
        if (h) WinHttpCloseHandle(h);
    }
};

// The failing call's Windows error code is appended in parentheses to the message.
std::string lastError(const char* what) { return std::string(what) + " (" + std::to_string(GetLastError()) + ")"; }

using steady = std::chrono::steady_clock;

// Milliseconds left before the deadline, at least 1 (WinHTTP reads 0 as "no limit").
int msLeft(steady::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    // A deadline already past gives 1. More time left than the largest 32-bit int can hold is
    // capped at that value.
    return static_cast<int>(std::clamp<std::int64_t>(left, 1, 0x7fffffff));
}

// The absolute address of a Location header's value seen from url.
std::wstring resolveLocation(const std::wstring& url, const std::wstring& location) {
    // A value containing "://" is already absolute. The other forms are built from url, which is
    // absolute.
    if (location.find(L"://") != std::wstring::npos) return location;
    auto scheme = url.find(L"://");
    if (location.starts_with(L"//")) return url.substr(0, scheme + 1) + location;
    auto pathStart = url.find(L'/', scheme + 3);
    std::wstring origin = pathStart == std::wstring::npos ? url : url.substr(0, pathStart);
    if (location.starts_with(L"/")) return origin + location;
    std::wstring path = pathStart == std::wstring::npos ? L"/" : url.substr(pathStart);
    path = path.substr(0, path.find_first_of(L"?#"));
    return origin + path.substr(0, path.rfind(L'/') + 1) + location;
}

struct hop {
    httpGetAnswer answer;
    std::wstring location;  // of a redirect, absolute; empty otherwise
};

// One GET without following redirects. Every phase is bounded by the time left,
// and the body is read only while there is time and room for it.
result<hop> fetchOnce(const std::wstring& url, steady::time_point deadline) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // With null pointers and these lengths set, WinHttpCrackUrl points into url instead of
    // copying, so the parts are copied into strings right after.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return error{lastError("adresse invalide")};
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra info is the text after the path, such as the query, which the request path must
    // carry.
    if (parts.lpszExtraInfo) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    std::wstring agent = L"Kalmeo/";
    for (char c : programVersion) agent += static_cast<wchar_t>(c);
    handle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    // When the session with automatic proxy detection cannot be opened, it is opened again with
    // the default proxy settings.
    if (!session.h)
        session.h = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session.h) return error{lastError("client HTTP indisponible")};
    int timeoutMs = msLeft(deadline);
    // Resolve, connect, send and receive are each bounded by the time left when the session
    // opened. The read loop checks the deadline itself.
    WinHttpSetTimeouts(session.h, timeoutMs, timeoutMs, timeoutMs, timeoutMs);
    // Locals are destroyed in reverse order, so on every return the request, then the connection,
    // then the session is closed.
    handle connection(WinHttpConnect(session.h, host.c_str(), parts.nPort, 0));
    if (!connection.h) return error{lastError("connexion impossible")};
    handle request(WinHttpOpenRequest(connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request.h) return error{lastError("requête impossible")};
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    // WinHTTP then returns each 3xx as it is, so fetch can check the target before following it.
    WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return error{lastError("envoi impossible")};
    if (!WinHttpReceiveResponse(request.h, nullptr)) return error{lastError("pas de réponse")};

    hop out;
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return error{lastError("réponse illisible")};
    out.answer.status = static_cast<int>(status);
    // A 3xx ends the hop without reading its body.
    if (status / 100 == 3) {
        wchar_t location[2048];
        DWORD bytes = sizeof location;
        // bytes is an in-out size counted in bytes. A missing Location, or one longer than the
        // buffer, makes the query fail; location then stays empty and fetch returns the 3xx as the
        // final answer.
        if (WinHttpQueryHeaders(request.h, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location, &bytes,
                                WINHTTP_NO_HEADER_INDEX))
            out.location = resolveLocation(url, std::wstring(location, bytes / sizeof(wchar_t)));
        return out;
    }
    std::string& body = out.answer.body;
    for (;;) {
        // Checked before each read, so a slow body stops at the deadline even though each phase's
        // time-out was set only once.
        if (steady::now() >= deadline) return error{"délai dépassé"};
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.h, &available)) return error{lastError("lecture impossible")};
        if (available == 0) break;
        // Refused before reading, so a body over the limit is never stored: 60 KiB held plus 8 KiB
        // available is over the 64 KiB limit.
        if (body.size() + available > httpGetBodyLimit) return error{"réponse trop longue"};
        std::size_t at = body.size();
        body.resize(at + available);
        DWORD got = 0;
        if (!WinHttpReadData(request.h, body.data() + at, available, &got))
            return error{lastError("lecture impossible")};
        // Shrinks to the bytes actually read, which may be fewer than announced.
        body.resize(at + got);
        if (got == 0) break;
    }
    return out;
}

// wchar_t is 16 bits on Windows, so each unit becomes a char16_t unchanged before fromUtf16.
std::string narrow(const std::wstring& w) { return fromUtf16(std::u16string(w.begin(), w.end())); }

result<httpGetAnswer> fetch(std::wstring url, steady::time_point deadline) {
    // At most 11 requests: the first and 10 redirects, as on the libcurl client.
    for (int hops = 0; hops <= 10; ++hops) {
        auto got = fetchOnce(url, deadline);
        if (!got) return error{got.message()};
        if (got->location.empty()) return std::move(got->answer);
        if (!redirectAllowed(narrow(url), narrow(got->location)))
            return error{"redirection refusée vers " + narrow(got->location)};
        url = got->location;
    }
    return error{"trop de redirections"};
}

}  // namespace

result<httpGetAnswer> httpGet(const std::string& url, duration limit) {
    // Rounded up to whole milliseconds with a minimum of 1, so a zero or sub-millisecond limit
    // still waits 1 ms.
    auto ms = std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::milliseconds>(limit).count());
    auto state = std::make_shared<fetchState>();
    std::u16string u16 = toUtf16(url);
    std::wstring wide(u16.begin(), u16.end());
    // The worker stops at the same deadline: it never reads on after the caller gave up.
    auto deadline = steady::now() + std::chrono::milliseconds(ms);
    try {
        // The worker captures copies of state, the URL and the deadline, never references to this
        // frame, since it may outlive this call.
        std::thread([state, wide, deadline] {
            auto answer = fetch(wide, deadline);
            std::lock_guard lock(state->mu);
            state->answer = std::move(answer);
            state->done = true;
            state->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return error{"client HTTP indisponible"};
    }
    std::unique_lock lock(state->mu);
    // On time-out the caller returns at once. The worker ends alone by the same deadline, and its
    // answer is dropped with the last reference to state.
    if (!state->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state->done; }))
        return error{"délai dépassé"};
    return state->answer;
}

}  // namespace kalmeo
