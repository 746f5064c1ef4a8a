#pragma once
// Fitting a text into a box of the break screen: smaller type within limits, then
// a cut after a word with an ellipsis, so that nothing runs into its neighbours.
#include <string>
#include <string_view>

#include "render/painter.hpp"

namespace kalmeo {

struct fittedText {
    std::string text;  // as drawn: the whole text, or its first words and "…"
    float size = 0;
    float height = 0;
};

// The text at the largest size from size down to minSize (steps of about 6 %)
// whose lines fit in maxHeight; when even minSize is too tall, cut to fit at minSize.
fittedText fitText(painter& p, std::string_view text, fontRole role, float size, float minSize, float width,
                   float maxHeight);

// The most first words of the text, followed by "…", whose lines fit in maxHeight,
// and of a word too wide for one line as many characters as fit ("…" alone when
// nothing fits); the text itself when it fits whole.
std::string cutToFit(painter& p, std::string_view text, fontRole role, float size, float width, float maxHeight);

}  // namespace kalmeo
