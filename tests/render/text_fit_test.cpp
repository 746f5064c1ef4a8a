// Texts cut to fit a box: after whole words, or inside a word too wide for a line.
#include <gtest/gtest.h>

#include <string>

#include "render/text_fit.hpp"
#include "render/canvas.hpp"
#include "render/fonts.hpp"

namespace kalmeo {
namespace text_fit_test {

struct cutCase {
    const char* name;
    std::string text;
    float width;
    int lines;                 // the room, in lines
    std::string expectedStart;  // what the cut text begins with
    bool cutInsideWord;         // the cut falls inside a word
};

TEST(TextFit, CutsAfterWordsOrInsideAWordTooWideForALine) {
    test::canvas c(1, 1, &overlayFonts());
    const float size = 16;
    const float line = c.p.measure("x", fontMedium, size, 1000);
    const std::string link = "https://intranet.example.com/rh/2026/rapport-annuel-2026-version-finale-corrigee.pdf";
    const cutCase cases[] = {
        {"mots", "Respire profondément et regarde au loin pendant quelques secondes avant de reprendre", 200, 2,
         "Respire", false},
        {"lien", "Relis " + link + " avant jeudi", 200, 2, "Relis https://", true},
        {"mot de 160 lettres", std::string(160, 'A'), 150, 2, "AAAA", true},
    };
    for (const cutCase& k : cases) {
        SCOPED_TRACE(k.name);
        const float room = line * static_cast<float>(k.lines) + 0.5f;
        ASSERT_GT(c.p.measure(k.text, fontMedium, size, k.width), room);
        const std::string cut = cutToFit(c.p, k.text, fontMedium, size, k.width, room);
        EXPECT_TRUE(cut.ends_with("…")) << cut;
        EXPECT_TRUE(cut.starts_with(k.expectedStart)) << cut;
        EXPECT_LE(c.p.measure(cut, fontMedium, size, k.width), room) << cut;
        // It uses the room: the full number of lines.
        EXPECT_FLOAT_EQ(c.p.measure(cut, fontMedium, size, k.width), line * static_cast<float>(k.lines)) << cut;
        const std::string kept = cut.substr(0, cut.size() - std::string("…").size());
        const char next = k.text[kept.size()];
        EXPECT_EQ(next != ' ', k.cutInsideWord) << cut;
    }
    // A text that fits is kept whole.
    EXPECT_EQ(cutToFit(c.p, "Bois un verre d'eau.", fontMedium, size, 300, line), "Bois un verre d'eau.");
}

TEST(TextFit, FitShrinksBeforeItCuts) {
    test::canvas c(1, 1, &overlayFonts());
    const std::string word(120, 'm');
    const float width = 300;
    const float room = 4 * c.p.measure("x", fontMedium, 14, width);
    const fittedText f = fitText(c.p, word, fontMedium, 28, 14, width, room);
    EXPECT_LE(f.height, room + 0.01f);
    EXPECT_FLOAT_EQ(f.size, 14);
    EXPECT_TRUE(f.text.ends_with("…"));
    EXPECT_GT(f.text.size(), 40u) << "at least three lines of the word are kept";
}

}  // namespace text_fit_test
}  // namespace kalmeo
