/*
 * Builds the "À propos et licences" HTML page from a fixed head and introduction, then one section
 * per entry of the notices table, then the closing tags. Each section is a heading with the
 * escaped label, followed by the escaped text of the embedded licence file, or by a line saying
 * that text is absent. licenceNotices exposes the same table, so any other reader of the list sees
 * the notices in the page's order.
 */
#include "panel/licences_page.hpp"

#include "base/assets.hpp"

namespace kalmeo {

namespace {

// The order here is the order of the headings on the page and of the span licenceNotices returns;
// each path is looked up among the embedded assets, not on disk.
constexpr licenceNotice notices[] = {
    {"Police Nunito", "assets/fonts/LICENSE-OFL.txt"},
    {"Police de secours DejaVu Sans", "assets/fonts/fallback/LICENSE-DejaVu.txt"},
    {"Illustrations\u00A0: objets Fluent Emoji de Microsoft", "assets/illustrations/LICENSE-fluent-emoji.txt"},
    {"Illustrations\u00A0: drapeaux flag-icons", "assets/illustrations/LICENSE-flag-icons.txt"},
    {"Illustrations\u00A0: cartes Natural Earth", "assets/illustrations/LICENSE-natural-earth.txt"},
};

// Replaces only '&', '<' and '>' with entities, for text placed between tags as in the headings
// and pre blocks; the reserve uses the input size because most characters pass through unchanged.
// Example: "a<b & c" becomes "a&lt;b &amp; c".
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Opens main and the introduction but closes neither; licencesPage appends the sections and then
// the closing main, body and html tags.
constexpr std::string_view head = R"(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="dark">
<title>À propos et licences · Kalmeo</title>
<style>
@font-face { font-family: "Nunito"; font-weight: 400; src: url("polices/Nunito-Regular.ttf") format("truetype"); }
@font-face { font-family: "Nunito"; font-weight: 600; src: url("polices/Nunito-SemiBold.ttf") format("truetype"); }
body { margin: 0; background: #0e1013; color: #e9ebee; font: 400 14px/1.55 "Nunito", system-ui, sans-serif; }
main { max-width: 820px; margin: 0 auto; padding: 24px 28px 48px; }
a { color: #9cc9b4; }
h1 { font-size: 21px; font-weight: 600; margin: 12px 0 6px; }
h2 { font-size: 15px; font-weight: 600; margin: 28px 0 8px; }
p { color: #b4bac2; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; background: #14171c; border: 1px solid #22262d; border-radius: 12px;
  padding: 14px 16px; font: 12.5px/1.5 ui-monospace, "Cascadia Mono", Consolas, monospace; color: #b4bac2; }
</style>
</head>
<body>
<main>
<a href="./">← Retour aux réglages</a>
<h1>À propos et licences</h1>
<p>Kalmeo t'aide à faire de vraies pauses. Ses polices et les éléments de ses illustrations viennent
d'autres auteurs, sous les licences ci-dessous ; chaque illustration nomme les siens sous sa légende.</p>
)";

}  // namespace

std::span<const licenceNotice> licenceNotices() { return notices; }

std::string licencesPage() {
    std::string page(head);
    for (const auto& n : notices) {
        page += "<h2>" + escaped(n.what) + "</h2>\n";
        // A missing embedded file still gets its heading, so every notice of the table is named on
        // the page.
        if (auto text = embedded(n.path))
            page += "<pre>" + escaped(*text) + "</pre>\n";
        else
            page += "<p>Texte de la licence introuvable dans cette copie du programme.</p>\n";
    }
    page += "</main>\n</body>\n</html>\n";
    return page;
}

}  // namespace kalmeo
