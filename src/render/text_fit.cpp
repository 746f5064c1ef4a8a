#include "render/text_fit.hpp"

#include <vector>

#include "render/text_layout.hpp"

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
    if (lo == ends.size()) return cutAfter(text, ends, lo);
    // A word too wide for one line is broken anyway: keep as much of it as fits.
    const std::size_t wordStart = text.find_first_not_of(" \n\t", lo == 0 ? 0 : ends[lo - 1]);
    const std::string_view word = text.substr(wordStart, ends[lo] - wordStart);
    const float oneLine = p.measure("…", role, size, width);
    if (p.measure(word, role, size, width) <= oneLine) return cutAfter(text, ends, lo);
    std::vector<std::size_t> inside;  // character boundaries within the word
    for (std::size_t i = 0; i < word.size();) {
        nextCodepoint(word, i);
        if (i < word.size()) inside.push_back(wordStart + i);
    }
    auto partial = [&](std::size_t k) { return std::string(text.substr(0, inside[k])) + std::string(ellipsis); };
    if (inside.empty() || p.measure(partial(0), role, size, width) > maxHeight) return cutAfter(text, ends, lo);
    std::size_t a = 0, b = inside.size();  // a fits, b does not
    while (b - a > 1) {
        const std::size_t mid = (a + b) / 2;
        if (p.measure(partial(mid), role, size, width) <= maxHeight) a = mid;
        else b = mid;
    }
    return partial(a);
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
