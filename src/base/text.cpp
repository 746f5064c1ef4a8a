/*
 * Converts text between UTF-8, UTF-16 and code points, and provides ASCII-only case helpers, hex
 * output and a trim that also recognises multi-byte spaces. All decoding goes through decodeUtf8,
 * which never fails: each malformed, truncated, overlong or surrogate sequence becomes U+FFFD, so
 * toUtf16 and trimSpace accept any bytes. All encoding goes through appendUtf8, which fromUtf16
 * also uses once it has joined surrogate pairs.
 */
#include "base/text.hpp"

#include <cstdint>

namespace kalmeo {
namespace {

// Decodes one code point at s[i], advancing i; invalid bytes give U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A stray continuation byte, or a byte from 0xF8 up, gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the string consumes only its lead byte, so the loop always
    // makes progress.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps only the payload bits of the lead byte: 0x7F >> 2 = 0x1F for two bytes, 0x0F
    // for three and 0x07 for four.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is consumed here, so the byte that broke the sequence is read again
        // as a possible new lead.
        if ((d & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // These are the smallest code points that need 1 to 4 bytes; index 0 is never used because len
    // is at least 1 here.
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    i += len;
    // An overlong form such as C0 80 decodes to 0, which is below 0x80, and is refused. Unlike the
    // failures above, these refusals consume the whole sequence.
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// Covers the ASCII controls from tab to carriage return, plus NEL, no-break space and the other
// space code points, with U+2000 to U+200A handled as a range.
bool isSpace(char32_t c) {
    switch (c) {
        case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

// No range check is made, so the caller must pass a valid scalar value. Example: U+00E9 gives 0xC0
// | 3 = C3, then 0x80 | 0x29 = A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Writes the high nibble first, so the byte 0xAF becomes "af". bytes must hold at least n bytes.
std::string hexText(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    // No code point takes more UTF-16 units than UTF-8 bytes, so this reserve is never too small.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = decodeUtf8(s, i);
        // Example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 &
        // 0x3FF = 0x200 gives DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate is joined only when a low one follows it. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Building the path from char8_t makes std::filesystem read the bytes as UTF-8 and not in the
// platform's narrow encoding.
std::filesystem::path pathFromUtf8(std::string_view s) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string pathToUtf8(const std::filesystem::path& p) {
    auto u8 = p.u8string();
    return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

// Bytes from 0x80 up are left as they are, so multi-byte UTF-8 passes through unchanged.
std::string toUpperAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string upperFirst(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

std::string toLowerAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    // Comparing the sizes first skips the two copies whenever the lengths differ.
    return a.size() == b.size() && toLowerAscii(std::string(a)) == toLowerAscii(std::string(b));
}

// The front loop decodes forward. The back loop steps back over continuation bytes to a lead byte
// and decodes from there. Example: bytes 20 61 C2 A0 give begin 1; then start moves from 3 to 2,
// C2 A0 decodes to U+00A0, end becomes 2, and the result is "a".
std::string trimSpace(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        std::size_t i = begin;
        if (!isSpace(decodeUtf8(s, i))) break;
        begin = i;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t i = start;
        // If decoding does not finish exactly at end, the bytes were malformed. The trim stops
        // there so it never cuts into a broken sequence.
        if (!isSpace(decodeUtf8(s, i)) || i != end) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

}  // namespace kalmeo
