/*
 * Reads the illustration credits from an embedded JSON file, turns one entry into a short "author,
 * licence" line, and lays out a framed picture with its caption and credit in a side margin.
 * credits() parses the file once, and every later caller shares that table. drawPicture looks up
 * the sprite and the credit line, then hands both to drawFramedPicture. That function first sizes
 * the picture from the margin width and from the height left after reserving room for text. It
 * then places the frame vertically and fits the credit, then the caption, into the reserved room.
 */
#include "render/pictures.hpp"

#include <algorithm>

#include "base/assets.hpp"
#include "base/json_text.hpp"
#include "base/text.hpp"
#include "render/frame.hpp"
#include "render/shadowed_text.hpp"
#include "render/sprite.hpp"
#include "render/text_fit.hpp"
#include "render/typography.hpp"

namespace kalmeo {

creditTable parseCredits(std::string_view text) {
    creditTable table;
    // Parsing with exceptions off: malformed text yields a discarded value instead of throwing,
    // which the next line turns into an empty table.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return table;
    // A missing key or a non-string value gives an empty string, so a partial entry still makes a
    // credit.
    auto field = [](const nlohmann::json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (auto& [name, entry] : j.items()) {
        if (!entry.is_object()) continue;
        table[name] = {field(entry, "auteur"), field(entry, "licence"), field(entry, "source")};
    }
    return table;
}

const creditTable& credits() {
    // The static local is built on the first call only; a missing embedded file leaves an empty
    // table for the rest of the run.
    static const creditTable table = [] {
        auto bytes = embedded("assets/illustrations/credits.json");
        return bytes ? parseCredits(*bytes) : creditTable();
    }();
    return table;
}

std::string creditLine(const creditTable& table, std::string_view name) {
    // The table's std::less<> comparator lets find take the string_view directly, without building
    // a std::string.
    auto it = table.find(name);
    if (it == table.end()) return {};
    const pictureCredit& c = it->second;
    std::string licence = c.License;
    // The public-domain test is case-insensitive: "Public Domain", "PD" and "PD-old" all become
    // "domaine public", while "pdm" stays as written.
    const std::string lower = toLowerAscii(licence);
    if (lower.find("public domain") != std::string::npos || lower == "pd" || lower.starts_with("pd-"))
        licence = "domaine public";
    // An empty author or "auteur inconnu" falls back to naming the site instead of a person.
    if (!c.Author.empty() && c.Author != "auteur inconnu") return c.Author + ", " + licence;
    return "Wikimedia Commons, " + licence;
}

std::string creditLine(std::string_view name) { return creditLine(credits(), name); }

void drawPicture(painter& p, std::string_view name, std::string_view caption, int side, float w, float h, float u,
                 float xLimit, float yCentre, float top, float minText) {
    sprite* pic = pictureSprite(name);
    if (!pic) return;
    drawFramedPicture(p, *pic, caption, creditLine(name), side, w, h, u, xLimit, yCentre, top, minText);
}

void drawFramedPicture(painter& p, sprite& pic, std::string_view caption, std::string_view credit, int side, float w,
                       float h, float u, float xLimit, float yCentre, float top, float minText) {
    // Guards the divisions by iw and ih below.
    if (pic.img.width < 1 || pic.img.height < 1) return;
    const float iw = static_cast<float>(pic.img.width), ih = static_cast<float>(pic.img.height);

    // The three border widths grow with the frame size fs, plus the padding, and the picture is
    // placed that far inside the frame.
    const float fs = 0.62f * u, k = 0.26f * fs, pad = 10 * u;
    const float sb = 160 * k + pad, tb = 157 * k + pad, bb = 162 * k + pad;
    const float captionSize = std::max(14 * u, minText), creditSize = std::max(9.5f * u, minText);
    const std::string captionText = typoSpacer(caption);
    // Picture width is what the margin leaves after both side borders and 24 u, capped at 360 u.
    // Example with u = 1, xLimit = 500: sb ≈ 35.8, so pw = min(500 − 71.6 − 24, 360) = 360.
    float pw = std::min(xLimit - 2 * sb - 24 * u, 360 * u);
    if (pw < 150 * u) return;
    // Room under the picture for the caption and the credit: what they need, within limits.
    const float creditGap = credit.empty() ? 0 : 4 * u;
    // Both heights are measured wrapped at the picture width, since the text is later drawn at
    // that width.
    const float needed = p.measure(captionText, fontMedium, captionSize, pw) + creditGap +
                         (credit.empty() ? 0 : p.measure(credit, fontSemiBold, creditSize, pw));
    // Clamping keeps a short caption from leaving a thin strip and a long one from eating the
    // picture; overflow is handled by the fitting below.
    const float room = std::clamp(needed, 74 * u, 120 * u);
    // The frame keeps 16 u inside the screen and below what the sky shows above it.
    const float ceiling = std::max(16 * u, top);
    // The height follows from the aspect ratio. When it exceeds what the screen allows, the height
    // is capped and the width shrinks in proportion.
    float ph = ih * pw / iw;
    // The limit is the smaller of 62% of the screen and the space between ceiling and 16 u above
    // the bottom. The text room and the top and bottom borders are then taken off it.
    const float maxH = std::min(0.62f * h, h - 16 * u - ceiling - pad) - room - tb - bb;
    if (ph > maxH) {
        ph = maxH;
        pw = iw * ph / ih;
    }
    // Shrinking may leave a picture too small to read, in which case nothing is drawn.
    if (pw < 150 * u || ph < 90 * u) return;

    // Frame height stacks the top border, picture, padding, text room and bottom border.
    const float fw = 2 * sb + pw, fh = room + ph + tb + pad + bb;
    float x = (xLimit - fw) / 2;
    // On the right side the frame moves by w − xLimit, into the margin [w − xLimit, w].
    if (side > 0) x += w - xLimit;
    // Centred on yCentre, kept no higher than ceiling and ending 16 u above the bottom. Since the
    // min is taken last, a frame too tall for both limits keeps its bottom and rises above
    // ceiling.
    const float y = std::min(std::max(ceiling, yCentre - fh / 2), h - fh - 16 * u);

    // Inside the frame the paper is light: no shadows there.
    painter& q = dynamic_cast<shadowedText*>(&p) ? static_cast<shadowedText&>(p).wrapped : p;
    drawFrame(q, x, y, fw, fh, fs);
    q.image(pic, {x + sb, y + tb, pw, ph}, noTint);
    // Caption and credit stay on the paper: the caption gives way first, smaller
    // then cut; the credit, which names the rights, last.
    const float cy = y + tb + ph + pad;
    // The caption may shrink to max(minText, 12 u), but never above its own starting size.
    const float captionMin = std::min(captionSize, std::max(minText, 12 * u));
    fittedText creditFit;
    // The credit is fitted first, in the room less the gap and one line of caption at its smallest
    // size (measured on "…"), so at least a cut caption line always remains.
    if (!credit.empty())
        creditFit = fitText(q, credit, fontSemiBold, creditSize, creditSize, pw,
                            room - creditGap - p.measure("…", fontMedium, captionMin, pw));
    // The caption gets whatever height the credit left.
    const float captionRoom = room - (credit.empty() ? 0 : creditGap + creditFit.height);
    const fittedText captionFit = fitText(q, captionText, fontMedium, captionSize, captionMin, pw, captionRoom);
    // The caption's drawn height puts the credit directly beneath it.
    const float hc = q.text(captionFit.text, fontMedium, captionFit.size, 0xFF20243A, {x + sb, cy, pw, 0}, 0);
    if (!credit.empty())
        q.text(creditFit.text, fontSemiBold, creditFit.size, 0xFF5D6378, {x + sb, cy + hc + creditGap, pw, 0}, 0);
}

}  // namespace kalmeo
