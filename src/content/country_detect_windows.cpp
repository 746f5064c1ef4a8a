/*
 * Asks Windows for the user's home region as a country code. It tries GetUserDefaultGeoName first,
 * then the user's geo ID with GetGeoInfoW, each looked up in kernel32 at run time. Any failure
 * gives the empty string.
 */
#include <windows.h>

#include "base/text.hpp"
#include "content/countries.hpp"

namespace kalmeo {
namespace {

using getUserDefaultGeoName = int(WINAPI*)(LPWSTR, int);
using getUserGeoId = GEOID(WINAPI*)(GEOCLASS);
using getGeoInfo = int(WINAPI*)(GEOID, GEOTYPE, LPWSTR, int, LANGID);

// Widens each wchar_t to char16_t up to the terminating zero, then converts the result with
// fromUtf16.
std::string bufferText(const wchar_t* buf) {
    std::u16string s;
    for (const wchar_t* p = buf; *p; ++p) s += static_cast<char16_t>(*p);
    return fromUtf16(s);
}

template <class F>
F kernelFunction(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // A null result, from a missing module or function, makes the caller skip that path.
    return kernel ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

}  // namespace

// Each function is looked up at run time: older Windows lack the newest one.
std::string detectCountryCode() {
    wchar_t buf[16] = {};
    if (auto geoName = kernelFunction<getUserDefaultGeoName>("GetUserDefaultGeoName")) {
        if (geoName(buf, 16) > 1) {
            // Forcing the last slot to zero keeps bufferText inside the 16-character buffer.
            buf[15] = 0;
            std::string code = bufferText(buf);
            // Only a two-letter answer is accepted here; anything else falls back to the geo ID
            // path.
            if (code.size() == 2) return code;
        }
    }
    auto userGeo = kernelFunction<getUserGeoId>("GetUserGeoID");
    auto geoInfo = kernelFunction<getGeoInfo>("GetGeoInfoW");
    if (userGeo && geoInfo) {
        GEOID id = userGeo(16);
        if (geoInfo(id, 4, buf, 16, 0) > 1) {
            buf[15] = 0;
            return bufferText(buf);
        }
    }
    return "";
}

}  // namespace kalmeo
