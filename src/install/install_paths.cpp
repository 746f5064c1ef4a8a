/*
 * Finds the per-user install folder and compares paths for the installed-copy check: each path is
 * resolved, normalised, stripped of trailing separators and case-folded into one text, and two
 * paths match when those texts are equal.
 */
#include "install/install_paths.hpp"

#include <cstdlib>
#include <system_error>

#include "base/text.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

namespace {

fs::path localAppData() {
#ifdef _WIN32
    // The wide variable keeps user names with accents intact.
    if (const wchar_t* v = _wgetenv(L"LOCALAPPDATA"); v && *v) return fs::path(v);
#else
    if (const char* v = std::getenv("LOCALAPPDATA"); v && *v) return pathFromUtf8(v);
#endif
    return {};
}

// Works on one UTF-16 unit at a time and lowers case by range. In the first paired ranges an even
// code becomes the next odd one (0x100 gives 0x101, and 0x101 stays). In the second an odd code
// moves up one. Surrogates and unlisted codes pass through unchanged.
char32_t foldChar(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c == 0x130) return 'i';
    if (c == 0x17F) return 's';
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The path as one comparable text: links resolved where possible, cleaned.
std::string comparable(const fs::path& p) {
    std::error_code ec;
    fs::path resolved = fs::canonical(p, ec);
    // A path that does not exist makes canonical fail, so that path is compared as given.
    if (ec) resolved = p;
    fs::path clean = resolved.lexically_normal();
    std::string s = pathToUtf8(clean);
    auto isSep = [](char c) { return c == '/' || c == '\\'; };
    std::size_t rootEnd = pathToUtf8(clean.root_path()).size();
    while (s.size() > rootEnd && s.size() > 1 && isSep(s.back())) s.pop_back();
    return foldCase(s);
}

}  // namespace

std::string foldCase(std::string_view utf8) {
    std::u16string wide = toUtf16(utf8);
    std::u16string out;
    out.reserve(wide.size());
    for (char16_t c : wide) out += static_cast<char16_t>(foldChar(c));
    return fromUtf16(out);
}

fs::path installDir() {
    fs::path base = localAppData();
    if (base.empty()) return fs::path("Programs") / "Kalmeo";
    return base / "Programs" / "Kalmeo";
}

fs::path installedExe() { return installDir() / "kalmeo.exe"; }

bool samePath(const fs::path& a, const fs::path& b) { return comparable(a) == comparable(b); }

}  // namespace kalmeo
