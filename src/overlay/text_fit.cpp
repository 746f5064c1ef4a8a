#include "overlay/text_fit.hpp"

#include <vector>

namespace kalmeo {

namespace {

constexpr std::string_view ellipsis = "…";

bool isBreak(char c) { return c == ' ' || c == '\n' || c == '\t'; }

// The text up to the end of word k (1-based), without the punctuation and spaces
// that would stand before the ellipsis, followed by it.
std::string cutAfter(std::string_view text, const std::vector<std::size_t>& ends, std::size_t k) {
    std::string_view head = text.substr(0, k == 0 ? 0 : ends[k - 1]);
    for (;;) {
        if (!head.empty() && (head.back() == ',' || head.back() == ';' || head.back() == ':' || isBreak(head.back())))
            head.remove_suffix(1);
        else if (head.ends_with("\u00A0"))
            head.remove_suffix(2);
        else
            break;
    }
    return std::string(head) + std::string(ellipsis);
}

}  // namespace

std::string cutToFit(painter& p, std::string_view text, fontRole role, float size, float width, float maxHeight) {
    if (p.measure(text, role, size, width) <= maxHeight) return std::string(text);
    std::vector<std::size_t> ends;  // where each word ends
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isBreak(text[i]) && (i + 1 == text.size() || isBreak(text[i + 1]))) ends.push_back(i + 1);
    // The cut grows with the number of words kept: search the largest that fits.
    std::size_t lo = 0, hi = ends.size();  // lo fits (or is the fallback), hi does not
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (p.measure(cutAfter(text, ends, mid), role, size, width) <= maxHeight) lo = mid;
        else hi = mid;
    }
    return cutAfter(text, ends, lo);
}

fittedText fitText(painter& p, std::string_view text, fontRole role, float size, float minSize, float width,
                   float maxHeight) {
    for (float s = size; s > minSize; s *= 0.94f) {
        const float h = p.measure(text, role, s, width);
        if (h <= maxHeight) return {std::string(text), s, h};
    }
    std::string cut = cutToFit(p, text, role, minSize, width, maxHeight);
    const float h = p.measure(cut, role, minSize, width);
    return {std::move(cut), minSize, h};
}

}  // namespace kalmeo
