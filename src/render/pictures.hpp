#pragma once
// Illustrations beside a card or a quiz answer: where they stand, their caption
// and the credit line of their author and licence.
#include <map>
#include <string>
#include <string_view>

#include "render/painter.hpp"

namespace kalmeo {

struct sprite;

struct pictureCredit {
    std::string Author;   // "auteur"
    std::string License;  // "licence"
    std::string Source;   // "source": the page the picture comes from
    bool operator==(const pictureCredit&) const = default;
};

using creditTable = std::map<std::string, pictureCredit, std::less<>>;

// The credits file: one object from illustration name to its credit. Text that is
// not a JSON object gives an empty table; members of the wrong shape are skipped.
creditTable parseCredits(std::string_view json);
// "assets/illustrations/credits.json", read once.
const creditTable& credits();

// "Author, licence" (public-domain marks read "domaine public"; an unknown author
// reads "Wikimedia Commons"), empty without an entry.
std::string creditLine(const creditTable& table, std::string_view name);
std::string creditLine(std::string_view name);

// The illustration in its frame with caption and credit, centred in the margin
// [0, xLimit] (side ≤ 0) or [w − xLimit, w] (side > 0) around yCentre, its top
// below top; nothing when the picture is missing or the margin is too narrow.
// Caption and credit stay on the frame's paper, never smaller than minText.
void drawPicture(painter& p, std::string_view name, std::string_view caption, int side, float w, float h, float u,
                 float xLimit, float yCentre, float top, float minText);
// The same with the picture and its credit line given.
void drawFramedPicture(painter& p, sprite& pic, std::string_view caption, std::string_view credit, int side, float w,
                       float h, float u, float xLimit, float yCentre, float top, float minText);

}  // namespace kalmeo
