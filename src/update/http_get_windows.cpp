#include <windows.h>
#include <winhttp.h>

#include <algorithm>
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
// request runs on a worker and the caller stops waiting at the limit.
struct fetchState {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    result<httpGetAnswer> answer = error{"requête interrompue"};
};

struct handle {
    HINTERNET h = nullptr;
    explicit handle(HINTERNET v) : h(v) {}
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    ~handle() {
        if (h) WinHttpCloseHandle(h);
    }
};

std::string lastError(const char* what) { return std::string(what) + " (" + std::to_string(GetLastError()) + ")"; }

result<httpGetAnswer> fetch(const std::wstring& url, int timeoutMs) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return error{lastError("adresse invalide")};
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    std::wstring agent = L"Kalmeo/";
    for (char c : programVersion) agent += static_cast<wchar_t>(c);
    handle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session.h)
        session.h = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session.h) return error{lastError("client HTTP indisponible")};
    WinHttpSetTimeouts(session.h, timeoutMs, timeoutMs, timeoutMs, timeoutMs);
    handle connection(WinHttpConnect(session.h, host.c_str(), parts.nPort, 0));
    if (!connection.h) return error{lastError("connexion impossible")};
    handle request(WinHttpOpenRequest(connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request.h) return error{lastError("requête impossible")};
    if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return error{lastError("envoi impossible")};
    if (!WinHttpReceiveResponse(request.h, nullptr)) return error{lastError("pas de réponse")};

    httpGetAnswer out;
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return error{lastError("réponse illisible")};
    out.status = static_cast<int>(status);
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.h, &available)) return error{lastError("lecture impossible")};
        if (available == 0) break;
        std::size_t at = out.body.size();
        out.body.resize(at + available);
        DWORD got = 0;
        if (!WinHttpReadData(request.h, out.body.data() + at, available, &got))
            return error{lastError("lecture impossible")};
        out.body.resize(at + got);
        if (got == 0) break;
    }
    return out;
}

}  // namespace

result<httpGetAnswer> httpGet(const std::string& url, duration limit) {
    auto ms = std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::milliseconds>(limit).count());
    auto state = std::make_shared<fetchState>();
    std::u16string u16 = toUtf16(url);
    std::wstring wide(u16.begin(), u16.end());
    int timeoutMs = static_cast<int>(std::min<std::int64_t>(ms, 0x7fffffff));
    try {
        std::thread([state, wide, timeoutMs] {
            auto answer = fetch(wide, timeoutMs);
            std::lock_guard lock(state->mu);
            state->answer = std::move(answer);
            state->done = true;
            state->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return error{"client HTTP indisponible"};
    }
    std::unique_lock lock(state->mu);
    if (!state->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state->done; }))
        return error{"délai dépassé"};
    return state->answer;
}

}  // namespace kalmeo
