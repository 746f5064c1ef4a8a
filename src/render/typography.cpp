#include "render/typography.hpp"

#include "base/text.hpp"
#include "render/text_layout.hpp"

namespace kalmeo {

namespace {

char32_t upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // Latin-1: à to þ except the division sign; ÿ goes to Ÿ further on.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A pairs lower case on the odd code point (œ, ā, ĉ...), with
    // the ranges where the pairing is shifted by one.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
}

}  // namespace

std::string typoSpacer(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' && i + 1 < text.size()) {
            char n = text[i + 1];
            if (n == ':' || n == ';' || n == '?' || n == '!') {
                out += "\u00A0";
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string upperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) appendUtf8(out, upper(nextCodepoint(text, i)));
    return out;
}

std::string spaced(std::string_view text) {
    const std::string up = upperCase(text);
    std::string out;
    out.reserve(up.size() * 2);
    bool first = true;
    for (std::size_t i = 0; i < up.size();) {
        char32_t c = nextCodepoint(up, i);
        if (c == U' ') {
            out += "\u00A0\u00A0\u00A0";
        } else {
            if (!first) out += ' ';
            appendUtf8(out, c);
        }
        first = false;
    }
    return out;
}

}  // namespace kalmeo
