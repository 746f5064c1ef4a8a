/*
 * Checks greedy line wrapping, text measuring with kerning and UTF-8 decoding, and the painter's
 * text drawing with its returned height and alignment. Widths from measureText and line heights
 * are in 64ths of a pixel: pixel boxes are multiplied by 64 before wrapText, and heights are
 * divided by 64 when compared with what the painter returns. expectBrokenToFit is shared by the
 * wrapping tests to check that every line fits and no text is lost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/canvas.hpp"
#include "render/fonts.hpp"
#include "render/text_layout.hpp"

namespace kalmeo {
namespace render_text_test {

using test::canvas;
using lines = std::vector<std::string>;

// The no-break space U+00A0, two bytes in UTF-8.
const std::string nbsp = "\u00A0";

// Gives the regular face at a size from the shared overlay font set, 24 by default.
fontFace& regular(float size = 24) { return overlayFonts().face(fontRegular, size); }

TEST(TextWrap, NoBreakSpaceKeepsTwoWordsTogether) {
    fontFace& f = regular();
    const std::string joined = "a" + nbsp + "b";
    const int firstThree = measureText(f, joined);
    const int whole = measureText(f, joined + " c");
    ASSERT_LT(firstThree, whole);
    // This width holds "a b" but not " c" after it, so the break falls before c.
    EXPECT_EQ(wrapText(f, joined + " c", firstThree + 1), (lines{joined, "c"}));
    // This width is just too narrow for the whole text, and the break still falls only at the
    // plain space.
    EXPECT_EQ(wrapText(f, joined + " c", whole - 1), (lines{joined, "c"}));
    // Room for one letter only: plain spaces part every word; the words joined by
    // the no-break space part only because they cannot fit together, after it.
    const int narrow = std::max({measureText(f, "a"), measureText(f, "b"), measureText(f, "c")}) + 1;
    ASSERT_LT(narrow, measureText(f, joined));
    EXPECT_EQ(wrapText(f, "a b c", narrow), (lines{"a", "b", "c"}));
    // This width holds "a" and the no-break space but not "a b", so the pair parts after the
    // no-break space, which stays at the end of the first line.
    const int room = measureText(f, "a" + nbsp) + 1;
    ASSERT_LT(room, measureText(f, joined));
    EXPECT_EQ(wrapText(f, joined + " c", room), (lines{"a" + nbsp, "b", "c"}));
}

// Every line of the text fits in maxWidth, and the lines hold the whole text.
void expectBrokenToFit(fontFace& f, const std::string& text, int maxWidth, const lines& out) {
    // Only plain spaces are erased from both sides, so no-break spaces must survive. The text must
    // be preserved whatever the break points.
    std::string rejoined;
    for (const std::string& l : out) {
        EXPECT_LE(measureText(f, l), maxWidth) << l;
        EXPECT_FALSE(l.empty());
        rejoined += l;
    }
    std::string compact = text;
    std::erase(compact, ' ');
    std::erase(rejoined, ' ');
    EXPECT_EQ(rejoined, compact);
}

TEST(TextWrap, WordWiderThanTheBoxIsBrokenBetweenLetters) {
    fontFace& f = regular();
    // The box is exactly as wide as "un de", narrower than the long word.
    const int width = measureText(f, "un de");
    const std::string word = "anticonstitutionnellement";
    ASSERT_LT(width, measureText(f, word));
    const auto out = wrapText(f, "un " + word + " de", width);
    // At least "un", two pieces of the word, and "de".
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.front(), "un");
    expectBrokenToFit(f, "un " + word + " de", width, out);
    // Each piece takes all the letters that fit; no hyphen is added.
    for (std::size_t i = 1; i + 2 < out.size(); ++i) {
        EXPECT_EQ(out[i].find('-'), std::string::npos);
        std::size_t at = 0;
        // nextCodepoint moves at past the first whole UTF-8 character, so the substring never
        // splits a character.
        nextCodepoint(out[i + 1], at);
        EXPECT_GT(measureText(f, out[i] + out[i + 1].substr(0, at)), width) << out[i];
    }
    // A box narrower than one letter still gets one letter a line.
    EXPECT_EQ(wrapText(f, "abc", 1), (lines{"a", "b", "c"}));
    // 160 capital A, and letters of two bytes in UTF-8, are cut between characters.
    const std::string many(160, 'A');
    expectBrokenToFit(f, many, 300 * 64, wrapText(f, many, 300 * 64));
    std::string accents;
    // é and à each take two bytes, so 120 letters make 240 bytes, and a break must fall between
    // byte pairs.
    for (int i = 0; i < 60; ++i) accents += "éà";
    const auto accented = wrapText(f, accents, 200 * 64);
    ASSERT_GT(accented.size(), 1u);
    expectBrokenToFit(f, accents, 200 * 64, accented);
}

TEST(TextWrap, LongLinkBreaksAfterSlashesDotsAndDashesFirst) {
    fontFace& f = regular(20);
    const std::string link = "https://intranet.example.com/rh/2026/rapport-annuel-2026-version-finale-corrigee.pdf";
    const std::string text = "Pense à relire " + link + " avant jeudi";
    const int width = 300 * 64;
    ASSERT_GT(measureText(f, link), width);
    const auto out = wrapText(f, text, width);
    expectBrokenToFit(f, text, width, out);
    EXPECT_EQ(out.front(), "Pense à relire");
    // The link starts a line; its pieces end at a mark, and its last piece goes on with the next words.
    ASSERT_GE(out.size(), 4u);
    EXPECT_TRUE(out[1].starts_with("https:/")) << out[1];
    std::size_t i = 1;
    // A line without a space holds only link pieces, and each must end at a slash, dot, dash or
    // underscore.
    for (; i < out.size() && out[i].find(' ') == std::string::npos; ++i) {
        const char last = out[i].back();
        EXPECT_TRUE(last == '/' || last == '-' || last == '.' || last == '_') << out[i];
    }
    ASSERT_LT(i, out.size());
    // The first line holding a space starts with the link's last piece, or carries "pdf avant"
    // within it.
    EXPECT_TRUE(out[i].starts_with(link.substr(link.size() - 3)) || out[i].find("pdf avant") != std::string::npos)
        << out[i];
}

TEST(TextWrap, SeparatorsCollapseAndLineFeedsOnlySeparate) {
    fontFace& f = regular();
    // Spaces, tabs and line feeds in any run become one space and leading or trailing runs are
    // dropped. A width of 1<<30 keeps everything on one line.
    EXPECT_EQ(wrapText(f, "  un \t\n deux\n\ntrois  ", 1 << 30), (lines{"un deux trois"}));
    EXPECT_EQ(wrapText(f, "", 100), (lines{""}));
    // Empty or whitespace-only text still yields one empty line.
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
            // The first word of the next line, added after a space, would overflow this line. That
            // is what makes the fill greedy.
            EXPECT_GT(measureText(f, out[i] + " " + next), maxWidth) << out[i];
        }
        // Joining with single spaces must rebuild the sentence exactly, so wrapping drops only the
        // spaces at breaks.
        rejoined += (i ? " " : "") + out[i];
    }
    EXPECT_EQ(rejoined, text);
}

TEST(TextMeasure, KerningNarrowsAVInNunito) {
    fontFace& f = regular(40);
    const int a = f.glyphIndex(U'A'), v = f.glyphIndex(U'V');
    // The test needs nonzero indices for both letters before it reads their kerning.
    ASSERT_NE(a, 0);
    ASSERT_NE(v, 0);
    EXPECT_LT(f.kerning(a, v), 0);
    EXPECT_LT(measureText(f, "AV"), f.advance(a) + f.advance(v));
    // The measured width is the two advances plus the negative kerning of the pair.
    EXPECT_EQ(measureText(f, "AV"), f.advance(a) + f.advance(v) + f.kerning(a, v));
}

TEST(TextMeasure, UtfEightDecodesAndSurvivesBrokenBytes) {
    // é, €, a four-byte emoji and a, each well-formed, then a lone 0xC3 lead byte at the end. The
    // truncated sequence decodes to U+FFFD and still moves i to the end, which ends the loop.
    const std::string s = "é€\xF0\x9F\x98\x80" "a\xC3";
    std::size_t i = 0;
    std::vector<char32_t> got;
    while (i < s.size()) got.push_back(nextCodepoint(s, i));
    EXPECT_EQ(got, (std::vector<char32_t>{U'é', U'€', U'\U0001F600', U'a', 0xFFFD}));
}

TEST(TextDraw, EmptyStringReturnsOneLineHeightAndDrawsNothing) {
    canvas c(200, 80, &overlayFonts());
    // An empty string draws nothing yet returns one line height, lineHeight divided by 64.
    const float one = c.p.text("", fontMedium, 24, 0xFF000000, {10, 10, 180, 0}, 0);
    EXPECT_TRUE(c.blank());
    EXPECT_FLOAT_EQ(one, static_cast<float>(overlayFonts().face(fontMedium, 24).lineHeight()) / 64);
    canvas d(200, 80, &overlayFonts());
    EXPECT_FLOAT_EQ(d.p.text("Pause", fontMedium, 24, 0xFF000000, {10, 10, 180, 0}, 0), one);
    EXPECT_FALSE(d.blank());
}

TEST(TextDraw, MiddleWithLinesExactlyFillingTheBoxStartsAtItsTop) {
    fontSet& fonts = overlayFonts();
    // Three words in a box as wide as the widest make three lines.
    const std::string s = "aaa bbb ccc";
    fontFace& face = fonts.face(fontMedium, 20);
    // The widest word plus one pixel, so each word fits alone but no two fit together.
    const float boxW =
        static_cast<float>(std::max({measureText(face, "aaa"), measureText(face, "bbb"), measureText(face, "ccc")})) / 64 + 1;
    const float height = canvas(10, 10, &fonts).p.text(s, fontMedium, 20, 0xFF000000, {0, 0, boxW, 0}, 0);
    ASSERT_FLOAT_EQ(height, 3.0f * static_cast<float>(fonts.face(fontMedium, 20).lineHeight()) / 64);

    canvas top(160, 160, &fonts), middle(160, 160, &fonts), lower(160, 160, &fonts);
    top.p.text(s, fontMedium, 20, 0xFF000000, {40, 20, boxW, height}, 0);
    middle.p.text(s, fontMedium, 20, 0xFF000000, {40, 20, boxW, height}, textMiddle);
    ASSERT_FALSE(top.blank());
    // When the block exactly fills the box, middle alignment adds no offset, so the pixels are
    // identical.
    EXPECT_EQ(middle.img.pix, top.img.pix);
    // In a box 40 pixels taller the block moves down by half of that.
    lower.p.text(s, fontMedium, 20, 0xFF000000, {40, 20, boxW, height + 40}, textMiddle);
    // 40 extra pixels split evenly moves the ink down by 40/2 = 20.
    EXPECT_EQ(lower.ink().y0, top.ink().y0 + 20);
    EXPECT_EQ(lower.ink().y1, top.ink().y1 + 20);
}

TEST(TextDraw, LinesAreCentredUnlessLeftAligned) {
    fontSet& fonts = overlayFonts();
    canvas centred(400, 60, &fonts), left(400, 60, &fonts);
    centred.p.text("Respire", fontSemiBold, 28, 0xFF000000, {100, 10, 200, 0}, 0);
    left.p.text("Respire", fontSemiBold, 28, 0xFF000000, {100, 10, 200, 0}, textLeft);
    const auto c = centred.ink(), l = left.ink();
    // The box spans x from 100 to 300, so centred ink has its middle near 200.
    EXPECT_NEAR((c.x0 + c.x1) / 2.0, 200, 3);
    EXPECT_NEAR(l.x0, 100, 3);
    EXPECT_EQ(c.x1 - c.x0, l.x1 - l.x0);
    // The ink sits within the first line, below the box's top.
    const int lineHeight = fonts.face(fontSemiBold, 28).lineHeight() / 64;
    EXPECT_GE(c.y0, 10);
    EXPECT_LE(c.y1, 10 + lineHeight + 1);
    // Full alpha somewhere shows the glyphs are drawn at full strength.
    EXPECT_EQ(centred.maxAlpha(), 255u);
}

TEST(TextDraw, ReturnsTheHeightOfAllLines) {
    fontSet& fonts = overlayFonts();
    canvas c(300, 300, &fonts);
    const int lineHeight = fonts.face(fontItalic, 18).lineHeight();
    const std::string text = "un anticonstitutionnellement de";
    const float h = c.p.text(text, fontItalic, 18, 0xFF000000, {0, 0, 40, 0}, 0);
    // The long word takes several lines of its own.
    const auto lines = wrapText(fonts.face(fontItalic, 18), text, 40 * 64);
    ASSERT_GT(lines.size(), 3u);
    // Height is the number of wrapped lines times lineHeight/64, so a word split over several
    // lines counts each piece.
    EXPECT_FLOAT_EQ(h, static_cast<float>(lines.size()) * static_cast<float>(lineHeight) / 64);
}

TEST(TextDraw, WithoutFontsNothingIsDrawn) {
    canvas c(100, 40);
    // A canvas built without a font set returns height 0 and draws nothing.
    EXPECT_EQ(c.p.text("Pause", fontMedium, 24, 0xFF000000, {0, 0, 100, 0}, 0), 0.0f);
    EXPECT_TRUE(c.blank());
}

}  // namespace render_text_test
}  // namespace kalmeo
