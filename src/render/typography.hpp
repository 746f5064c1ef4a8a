#pragma once
// French typography for the texts drawn on screen: no-break spaces before high
// punctuation and letter-spaced upper-case labels.
#include <string>
#include <string_view>

namespace kalmeo {

// Two no-break spaces, a middle dot and two no-break spaces: between items of one line.
inline constexpr std::string_view separator = "\u00A0\u00A0\u00B7\u00A0\u00A0";
// The same between letter-spaced labels: the dot gets a spaced word's gap on each side.
inline constexpr std::string_view spacedSeparator = "\u00A0\u00A0\u00A0 \u00B7\u00A0\u00A0\u00A0 ";

// " :", " ;", " ?" and " !" get a no-break space instead of the plain one, so that
// wrapping never leaves the mark alone at the start of a line.
std::string typoSpacer(std::string_view text);

// Upper case with a plain space between letters and three no-break spaces for a
// space: "Pause" → "P A U S E".
std::string spaced(std::string_view text);

// Unicode simple upper case of the Latin letters French uses; other code points
// are kept as they are.
std::string upperCase(std::string_view text);

}  // namespace kalmeo
