#include "render/text_layout.hpp"

#include <cmath>

#include "render/scrim.hpp"

namespace kalmeo {

char32_t nextCodepoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = byte(i + k);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (n & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

namespace {

struct measured {
    int width = 0;
    int first = -1;  // glyph of the first and last characters, -1 when empty
    int last = -1;
};

measured measure(fontFace& face, std::string_view text) {
    measured m;
    for (std::size_t i = 0; i < text.size();) {
        int g = face.glyphIndex(nextCodepoint(text, i));
        if (m.last >= 0) m.width += face.kerning(m.last, g);
        else m.first = g;
        m.width += face.advance(g);
        m.last = g;
    }
    return m;
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

int measureText(fontFace& face, std::string_view text) { return measure(face, text).width; }

namespace {

// Where a word too wide for its line may be broken: after one of these first
// (the no-break space too: words it joins part only when they cannot fit together).
bool isBreakMark(char32_t c) { return c == U'/' || c == U'-' || c == U'_' || c == U'.' || c == U'\u00A0'; }

// Cuts a word wider than maxWidth into pieces that each fit (one character at
// least): after the last "/", "-", "_" or "." that fits when that fills a fair
// part of the line, else between the last two characters that fit. No hyphen is added.
std::vector<std::string_view> breakWord(fontFace& face, std::string_view word, int maxWidth) {
    std::vector<std::string_view> pieces;
    while (!word.empty()) {
        std::size_t i = 0, fits = 0, mark = 0;
        int width = 0, prev = -1, markWidth = 0;
        while (i < word.size()) {
            std::size_t next = i;
            const char32_t c = nextCodepoint(word, next);
            const int g = face.glyphIndex(c);
            const int w = width + (prev >= 0 ? face.kerning(prev, g) : 0) + face.advance(g);
            if (w > maxWidth && fits > 0) break;
            width = w;
            prev = g;
            i = fits = next;
            if (isBreakMark(c) && i < word.size()) mark = i, markWidth = width;
        }
        if (fits == word.size()) {
            pieces.push_back(word);
            break;
        }
        const std::size_t cut = mark > 0 && markWidth * 5 >= maxWidth * 2 ? mark : fits;
        pieces.push_back(word.substr(0, cut));
        word.remove_prefix(cut);
    }
    return pieces;
}

}  // namespace

std::vector<std::string> wrapText(fontFace& face, std::string_view text, int maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    measured lineM;
    const int space = face.glyphIndex(U' ');
    const int spaceAdvance = face.advance(space);

    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        if (i == start) break;
        std::string_view word = text.substr(start, i - start);
        measured w = measure(face, word);
        if (w.width > maxWidth) {
            // Too wide for any line: it starts a line of its own and is broken,
            // its last piece beginning the line that follows.
            if (!line.empty()) lines.push_back(std::move(line));
            auto pieces = breakWord(face, word, maxWidth);
            for (std::size_t k = 0; k + 1 < pieces.size(); ++k) lines.emplace_back(pieces[k]);
            word = pieces.back();
            w = measure(face, word);
            line.clear();
        }
        if (line.empty()) {
            line = word;
            lineM = w;
            continue;
        }
        // The width of line + " " + word, built from the parts: kerning only acts
        // between neighbours, so this equals measuring the joined text.
        int joined = lineM.width + face.kerning(lineM.last, space) + spaceAdvance + face.kerning(space, w.first) +
                     w.width;
        if (joined > maxWidth) {
            lines.push_back(std::move(line));
            line = word;
            lineM = w;
        } else {
            line += ' ';
            line += word;
            lineM.width = joined;
            lineM.last = w.last;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

placedText placeText(fontFace& face, std::string_view text, rectF rc, int flags) {
    placedText out;
    const int lineHeight = face.lineHeight();
    const int maxWidth = static_cast<int>(rc.W * 64);
    auto lines = wrapText(face, text, maxWidth);
    const int count = static_cast<int>(lines.size());
    int top = static_cast<int>(rc.Y * 64);
    if (flags & textMiddle) top += (static_cast<int>(rc.H * 64) - lineHeight * count) / 2;
    const int left = static_cast<int>(rc.X * 64);
    const pixelBox reach = face.inkReach();
    out.lines.reserve(lines.size());
    for (int i = 0; i < count; ++i) {
        const int width = measureText(face, lines[static_cast<std::size_t>(i)]);
        const int x = (flags & textLeft) ? left : (maxWidth - width) / 2 + left;
        const int baseline = top + i * lineHeight + face.ascent();
        if (!lines[static_cast<std::size_t>(i)].empty()) {
            auto pixel = [](int v64, bool up) {
                return static_cast<int>(up ? std::ceil(v64 / 64.0) : std::floor(v64 / 64.0));
            };
            out.ink = unite(out.ink, {pixel(x, false) + reach.x0 - 1, pixel(baseline, false) + reach.y0 - 1,
                                      pixel(x + std::max(width, 0), true) + reach.x1 + 1,
                                      pixel(baseline, true) + reach.y1 + 1});
            if (flags & textScrim) {
                // The scrim: the glyphs' reach, grown and feathered.
                const int r = textScrimSpread(static_cast<float>(lineHeight) / 64).reach() + 1;
                out.ink = unite(out.ink, {pixel(x, false) + reach.x0 - r, pixel(baseline, false) + reach.y0 - r,
                                          pixel(x + std::max(width, 0), true) + reach.x1 + r,
                                          pixel(baseline, true) + reach.y1 + r});
            }
        }
        out.lines.push_back({std::move(lines[static_cast<std::size_t>(i)]), x, width, baseline});
    }
    out.height = static_cast<float>(count * lineHeight) / 64.0f;
    return out;
}

}  // namespace kalmeo
