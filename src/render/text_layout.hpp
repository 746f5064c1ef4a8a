#pragma once
// Measuring and greedy wrapping of UTF-8 text with a face. Widths in 1/64 pixel.
#include <string>
#include <string_view>
#include <vector>

#include "render/fonts.hpp"

namespace kalmeo {

// Decodes the code point at s[i] and moves i past it; malformed bytes give U+FFFD.
char32_t nextCodepoint(std::string_view s, std::size_t& i);

// Advances plus kerning between neighbouring glyphs.
int measureText(fontFace& face, std::string_view text);

// Words are separated by runs of spaces, tabs and line feeds (the no-break space
// belongs to its words); lines are filled greedily. A word wider than maxWidth
// starts a line and is broken so that every line fits (after a "/", "-", "_" or
// "." by preference, else between characters, without a hyphen); a line holds
// one character at least. There is always at least one line.
std::vector<std::string> wrapText(fontFace& face, std::string_view text, int maxWidth);

// A wrapped text placed in a rectangle as the painters draw it (lengths in 1/64
// pixel): each line's pen start, width and baseline, the height of the block, and
// the pixels its glyphs (and with textScrim, their scrim) may reach.
struct placedLine {
    std::string text;
    int x = 0;
    int width = 0;
    int baseline = 0;
};
struct placedText {
    std::vector<placedLine> lines;
    float height = 0;  // number of lines × line height, in pixels
    pixelBox ink;
};
// textMiddle centres the block vertically in rect; textLeft starts lines at its
// left edge instead of centring each one.
placedText placeText(fontFace& face, std::string_view text, rectF rect, int flags);

}  // namespace kalmeo
