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
// stands alone; there is always at least one line.
std::vector<std::string> wrapText(fontFace& face, std::string_view text, int maxWidth);

}  // namespace kalmeo
