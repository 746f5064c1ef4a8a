#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/canvas.hpp"
#include "render/fonts.hpp"
#include "render/text_layout.hpp"

namespace kalmeo {
namespace {

using test::canvas;
using lines = std::vector<std::string>;

const std::string nbsp = "\u00A0";

fontFace& regular(float size = 24) { return overlayFonts().face(fontRegular, size); }

TEST(TextWrap, NoBreakSpaceKeepsTwoWordsTogether) {
    fontFace& f = regular();
    const std::string joined = "a" + nbsp + "b";
    const int firstThree = measureText(f, joined);
    const int whole = measureText(f, joined + " c");
    ASSERT_LT(firstThree, whole);
    EXPECT_EQ(wrapText(f, joined + " c", firstThree + 1), (lines{joined, "c"}));
    EXPECT_EQ(wrapText(f, joined + " c", whole - 1), (lines{joined, "c"}));
    // Room for one letter only: plain spaces part every word, the no-break space does not.
    const int narrow = std::max({measureText(f, "a"), measureText(f, "b"), measureText(f, "c")}) + 1;
    ASSERT_LT(narrow, measureText(f, joined));
    EXPECT_EQ(wrapText(f, "a b c", narrow), (lines{"a", "b", "c"}));
    EXPECT_EQ(wrapText(f, joined + " c", narrow), (lines{joined, "c"}));
}

TEST(TextWrap, WordWiderThanTheBoxStandsAlone) {
    fontFace& f = regular();
    const int width = measureText(f, "un de");
    ASSERT_LT(width, measureText(f, "anticonstitutionnellement"));
    EXPECT_EQ(wrapText(f, "un anticonstitutionnellement de", width),
              (lines{"un", "anticonstitutionnellement", "de"}));
    EXPECT_EQ(wrapText(f, "anticonstitutionnellement", 1), (lines{"anticonstitutionnellement"}));
}

TEST(TextWrap, SeparatorsCollapseAndLineFeedsOnlySeparate) {
    fontFace& f = regular();
    EXPECT_EQ(wrapText(f, "  un \t\n deux\n\ntrois  ", 1 << 30), (lines{"un deux trois"}));
    EXPECT_EQ(wrapText(f, "", 100), (lines{""}));
    EXPECT_EQ(wrapText(f, " \n\t ", 100), (lines{""}));
}

TEST(TextWrap, GreedyFillMatchesMeasuredWidths) {
    fontFace& f = regular();
    const std::string text = "Prends le temps de respirer, de regarder au loin et de boire un verre d'eau.";
    const int maxWidth = 220 * 64;
    const auto out = wrapText(f, text, maxWidth);
    ASSERT_GT(out.size(), 1u);
    std::string rejoined;
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_LE(measureText(f, out[i]), maxWidth) << out[i];
        // The next line's first word did not fit on this one.
        if (i + 1 < out.size()) {
            std::string next = out[i + 1].substr(0, out[i + 1].find(' '));
            EXPECT_GT(measureText(f, out[i] + " " + next), maxWidth) << out[i];
        }
        rejoined += (i ? " " : "") + out[i];
    }
    EXPECT_EQ(rejoined, text);
}

TEST(TextMeasure, KerningNarrowsAVInNunito) {
    fontFace& f = regular(40);
    const int a = f.glyphIndex(U'A'), v = f.glyphIndex(U'V');
    ASSERT_NE(a, 0);
    ASSERT_NE(v, 0);
    EXPECT_LT(f.kerning(a, v), 0);
    EXPECT_LT(measureText(f, "AV"), f.advance(a) + f.advance(v));
    EXPECT_EQ(measureText(f, "AV"), f.advance(a) + f.advance(v) + f.kerning(a, v));
}

TEST(TextMeasure, UtfEightDecodesAndSurvivesBrokenBytes) {
    const std::string s = "é€\xF0\x9F\x98\x80" "a\xC3";
    std::size_t i = 0;
    std::vector<char32_t> got;
    while (i < s.size()) got.push_back(nextCodepoint(s, i));
    EXPECT_EQ(got, (std::vector<char32_t>{U'é', U'€', U'\U0001F600', U'a', 0xFFFD}));
}

TEST(TextDraw, EmptyStringReturnsOneLineHeightAndDrawsNothing) {
    canvas c(200, 80, &overlayFonts());
    const float one = c.p.text("", fontMedium, 24, 0xFF000000, {10, 10, 180, 0}, 0);
    EXPECT_TRUE(c.blank());
    EXPECT_FLOAT_EQ(one, static_cast<float>(overlayFonts().face(fontMedium, 24).lineHeight()) / 64);
    canvas d(200, 80, &overlayFonts());
    EXPECT_FLOAT_EQ(d.p.text("Pause", fontMedium, 24, 0xFF000000, {10, 10, 180, 0}, 0), one);
    EXPECT_FALSE(d.blank());
}

TEST(TextDraw, MiddleWithLinesExactlyFillingTheBoxStartsAtItsTop) {
    fontSet& fonts = overlayFonts();
    // Three words, each wider than the box, make three lines.
    const std::string s = "aaa bbb ccc";
    const float height = canvas(10, 10, &fonts).p.text(s, fontMedium, 20, 0xFF000000, {0, 0, 1, 0}, 0);
    ASSERT_FLOAT_EQ(height, 3.0f * static_cast<float>(fonts.face(fontMedium, 20).lineHeight()) / 64);

    canvas top(160, 160, &fonts), middle(160, 160, &fonts), lower(160, 160, &fonts);
    top.p.text(s, fontMedium, 20, 0xFF000000, {80, 20, 1, height}, 0);
    middle.p.text(s, fontMedium, 20, 0xFF000000, {80, 20, 1, height}, textMiddle);
    ASSERT_FALSE(top.blank());
    EXPECT_EQ(middle.img.pix, top.img.pix);
    // In a box 40 pixels taller the block moves down by half of that.
    lower.p.text(s, fontMedium, 20, 0xFF000000, {80, 20, 1, height + 40}, textMiddle);
    EXPECT_EQ(lower.ink().y0, top.ink().y0 + 20);
    EXPECT_EQ(lower.ink().y1, top.ink().y1 + 20);
}

TEST(TextDraw, LinesAreCentredUnlessLeftAligned) {
    fontSet& fonts = overlayFonts();
    canvas centred(400, 60, &fonts), left(400, 60, &fonts);
    centred.p.text("Respire", fontSemiBold, 28, 0xFF000000, {100, 10, 200, 0}, 0);
    left.p.text("Respire", fontSemiBold, 28, 0xFF000000, {100, 10, 200, 0}, textLeft);
    const auto c = centred.ink(), l = left.ink();
    EXPECT_NEAR((c.x0 + c.x1) / 2.0, 200, 3);
    EXPECT_NEAR(l.x0, 100, 3);
    EXPECT_EQ(c.x1 - c.x0, l.x1 - l.x0);
    // The ink sits within the first line, below the box's top.
    const int lineHeight = fonts.face(fontSemiBold, 28).lineHeight() / 64;
    EXPECT_GE(c.y0, 10);
    EXPECT_LE(c.y1, 10 + lineHeight + 1);
    EXPECT_EQ(centred.maxAlpha(), 255u);
}

TEST(TextDraw, ReturnsTheHeightOfAllLines) {
    fontSet& fonts = overlayFonts();
    canvas c(300, 300, &fonts);
    const int lineHeight = fonts.face(fontItalic, 18).lineHeight();
    const float h = c.p.text("un anticonstitutionnellement de", fontItalic, 18, 0xFF000000, {0, 0, 40, 0}, 0);
    EXPECT_FLOAT_EQ(h, 3.0f * static_cast<float>(lineHeight) / 64);
}

TEST(TextDraw, WithoutFontsNothingIsDrawn) {
    canvas c(100, 40);
    EXPECT_EQ(c.p.text("Pause", fontMedium, 24, 0xFF000000, {0, 0, 100, 0}, 0), 0.0f);
    EXPECT_TRUE(c.blank());
}

}  // namespace
}  // namespace kalmeo
