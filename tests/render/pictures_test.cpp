/*
 * Tests credit lines, the framed picture drawn in a screen margin and the nine-piece frame, each
 * by drawing into a recordingPainter and checking the recorded calls' rectangles, colours, texts
 * and order. The layout tests rebuild the expected geometry from the frame scale k = 0.26 × 0.62
 * and its border widths. The frame tests call loadFrame() before framePiece or drawFrame, which
 * work on the loaded frame's pieces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "render/frame.hpp"
#include "render/pictures.hpp"
#include "render/recording_painter.hpp"
#include "render/shadowed_text.hpp"
#include "render/sprite.hpp"
#include "render/typography.hpp"

namespace kalmeo {
namespace pictures_test {

using test::paintCall;
using test::recordingPainter;

// Per these cases, every spelling of a public-domain licence ("PD-old", "pd", "Pd-US", "Public
// Domain Mark 1.0") reads "domaine public", but "PDF libre" is kept as written. An empty author or
// "auteur inconnu" becomes "Wikimedia Commons", and an unknown name gives "".
TEST(Pictures, CreditLines) {
    const creditTable table = parseCredits(R"({
        "baobab": {"auteur": "Jean Dupont", "licence": "CC BY-SA 4.0", "source": "https://example.org/b"},
        "pont": {"auteur": "Marie", "licence": "PD-old", "source": ""},
        "tour": {"auteur": "Ali", "licence": "pd", "source": ""},
        "lac": {"auteur": "auteur inconnu", "licence": "CC0", "source": ""},
        "dune": {"auteur": "", "licence": "Public Domain Mark 1.0", "source": ""},
        "port": {"auteur": "Awa", "licence": "PDF libre", "source": ""},
        "cap": {"auteur": "Luc", "licence": "Pd-US", "source": ""}
    })");
    struct creditCase {
        const char* name;
        const char* line;
    };
    for (const auto& c :
         {creditCase{"baobab", "Jean Dupont, CC BY-SA 4.0"}, creditCase{"pont", "Marie, domaine public"},
          creditCase{"tour", "Ali, domaine public"}, creditCase{"lac", "Wikimedia Commons, CC0"},
          creditCase{"dune", "Wikimedia Commons, domaine public"}, creditCase{"port", "Awa, PDF libre"},
          creditCase{"cap", "Luc, domaine public"}, creditCase{"absent", ""}})
        EXPECT_EQ(creditLine(table, c.name), c.line) << c.name;
    EXPECT_EQ(table.at("baobab").Source, "https://example.org/b");
}

TEST(Pictures, DamagedCreditsReadAsEmpty) {
    EXPECT_TRUE(parseCredits("pas du JSON").empty());
    EXPECT_TRUE(parseCredits("[1, 2]").empty());
    // The entry "a" is not an object, so it is dropped. The author 5 is not a string, so it is
    // read as empty.
    const creditTable t = parseCredits(R"({"a": 3, "b": {"auteur": 5, "licence": "CC0"}})");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.at("b").Author, "");
    EXPECT_EQ(creditLine(t, "b"), "Wikimedia Commons, CC0");
    EXPECT_EQ(creditLine("aucune-image-de-ce-nom"), "");
}

// The sprite stays owned by the unique_ptr. Tests compare the address the painter records, so they
// keep a reference to it.
std::unique_ptr<sprite> photo(int w, int h) {
    auto s = std::make_unique<sprite>();
    s->img = rgbaImage(w, h);
    return s;
}

TEST(Pictures, FramedPictureInTheMargin) {
    auto owned = photo(400, 300);
    sprite& pic = *owned;
    const float w = 1920, h = 1080, u = 1, xLimit = 552, yCentre = 486;
    // With k = 0.1612, the border widths are sb ≈ 35.792, tb ≈ 35.308 and bb ≈ 36.114.
    const float k = 0.26f * 0.62f, sb = 160 * k + 10, tb = 157 * k + 10, bb = 162 * k + 10;
    const float pw = 360, ph = 270;  // the width is capped at 360 u
    // fw ≈ 431.584 and fh ≈ 425.423, so the left frame starts at x = (552 − 431.584) / 2 ≈ 60.208.
    // The right frame adds 1920 − 552 = 1368.
    const float fw = 2 * sb + pw, fh = 74 + ph + tb + 10 + bb;
    for (int side : {-1, 1}) {
        recordingPainter p;
        drawFramedPicture(p, pic, "Un baobab ?", "Jean, CC0", side, w, h, u, xLimit, yCentre, 0, 0);
        const float x = (xLimit - fw) / 2 + (side > 0 ? w - xLimit : 0);
        const float y = yCentre - fh / 2;
        const paintCall* shown = nullptr;
        for (const auto& c : p.calls)
            if (c.op == "image" && c.pic == &pic) shown = &c;
        ASSERT_NE(shown, nullptr);
        EXPECT_NEAR(shown->r.X, x + sb, 1e-3);
        EXPECT_NEAR(shown->r.Y, y + tb, 1e-3);
        EXPECT_NEAR(shown->r.W, pw, 1e-3);
        EXPECT_NEAR(shown->r.H, ph, 1e-3);
        // The frame's paper starts the drawing.
        ASSERT_EQ(p.calls[0].op, "rect");
        EXPECT_NEAR(p.calls[0].r.X, x + 110 * k, 1e-3);
        // The caption's " ?" comes back with a non-breaking space before the question mark.
        const paintCall* caption = p.textCall("Un baobab" + std::string("\u00A0?"));
        ASSERT_NE(caption, nullptr);
        EXPECT_NEAR(caption->r.Y, y + tb + ph + 10, 1e-3);
        EXPECT_EQ(caption->colour, 0xFF20243Au);
        const paintCall* credit = p.textCall("Jean, CC0");
        ASSERT_NE(credit, nullptr);
        // The caption is 1.4 × 14 tall under recordingPainter's lineShare, and the credit sits 4 u
        // below it.
        EXPECT_NEAR(credit->r.Y, caption->r.Y + 1.4f * 14 + 4, 1e-3);
        // A text call's width field holds its size, so the credit is drawn at size 9.5.
        EXPECT_FLOAT_EQ(credit->width, 9.5f);
    }
    // The frame stays 16 u inside the screen.
    recordingPainter high;
    // A centre at 0 would push the frame above the screen. It is clamped so the frame's top sits
    // at 16.
    drawFramedPicture(high, pic, "", "", -1, w, h, u, xLimit, 0, 0, 0);
    EXPECT_NEAR(high.of("image").back().r.Y, 16 + tb, 1e-3);
    recordingPainter low;
    drawFramedPicture(low, pic, "", "", -1, w, h, u, xLimit, h, 0, 0);
    EXPECT_NEAR(low.of("image").back().r.Y, h - fh - 16 + tb, 1e-3);
    // No credit line without a credit.
    EXPECT_EQ(low.of("text").size(), 1u);
}

TEST(Pictures, TallPicturesAreLimitedByTheHeight) {
    auto owned = photo(300, 900);
    sprite& pic = *owned;
    recordingPainter p;
    drawFramedPicture(p, pic, "", "", 1, 1920, 1080, 1, 552, 500, 0, 0);
    const float k = 0.26f * 0.62f, tb = 157 * k + 10, bb = 162 * k + 10;
    // 0.62 × 1080 − 74 − tb − bb ≈ 524.18. The width then follows the 1:3 aspect ratio, about
    // 174.73.
    const float ph = 0.62f * 1080 - 74 - tb - bb;
    const paintCall shown = p.of("image").back();
    EXPECT_NEAR(shown.r.H, ph, 1e-3);
    EXPECT_NEAR(shown.r.W, 300 * ph / 900, 1e-3);
}

TEST(Pictures, NarrowMarginsShowNoPicture) {
    auto owned = photo(400, 300);
    sprite& pic = *owned;
    const float sb = 160 * 0.26f * 0.62f + 10;
    // The picture appears only when the margin leaves more than between 149 and 151 u after both
    // side borders and 24 u.
    for (auto [xLimit, shown] : std::vector<std::pair<float, bool>>{{2 * sb + 24 + 149, false},
                                                                     {2 * sb + 24 + 151, true}}) {
        recordingPainter p;
        drawFramedPicture(p, pic, "Légende", "", -1, 1920, 1080, 1, xLimit, 500, 0, 0);
        EXPECT_EQ(!p.calls.empty(), shown) << xLimit;
    }
    // A missing illustration draws nothing.
    recordingPainter none;
    drawPicture(none, "aucune-image-de-ce-nom", "Légende", 1, 1920, 1080, 1, 552, 500, 0, 0);
    EXPECT_TRUE(none.calls.empty());
}

TEST(Pictures, NoShadowsInsideTheFrame) {
    auto owned = photo(400, 300);
    sprite& pic = *owned;
    recordingPainter inner;
    // shadowedText passes calls on to inner. Exactly two texts (caption and credit) arriving shows
    // the frame drew no shadow copies.
    shadowedText shadowed(inner, 1);
    drawFramedPicture(shadowed, pic, "Légende", "Auteur, CC0", 1, 1920, 1080, 1, 552, 500, 0, 0);
    EXPECT_EQ(inner.of("text").size(), 2u);  // no shadow copies
}

TEST(Frame, CutsAndPieces) {
    // The cuts are 0, round(size × share), size minus that, and size. For 1152, 1152 × 200 / 1536
    // = 150, so the cuts are 150 and 1002.
    EXPECT_EQ(frameCuts(1536, 200.0 / 1536), (std::array<int, 4>{0, 200, 1336, 1536}));
    EXPECT_EQ(frameCuts(1152, 200.0 / 1536), (std::array<int, 4>{0, 150, 1002, 1152}));
    EXPECT_EQ(frameCuts(768, 190.0 / 1024), (std::array<int, 4>{0, 143, 625, 768}));  // 142.5 rounds up
    ASSERT_TRUE(loadFrame());
    sprite* whole = loadSprite("assets/ciel/cadre.png");
    ASSERT_NE(whole, nullptr);
    const auto xs = frameCuts(whole->img.width, 200.0 / 1536), ys = frameCuts(whole->img.height, 190.0 / 1024);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Pieces are indexed col + 3 × row, so the only valid indices are 0 to 8.
            sprite* piece = framePiece(col + 3 * row);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->img.width, xs[col + 1] - xs[col]);
            EXPECT_EQ(piece->img.height, ys[row + 1] - ys[row]);
            // The piece's first pixel is the whole picture's pixel at the cut.
            EXPECT_EQ(0, std::memcmp(piece->img.row(0), whole->img.row(ys[row]) + 4 * xs[col], 4));
        }
    EXPECT_EQ(framePiece(9), nullptr);
}

TEST(Frame, EightPiecesMeetWithoutGaps) {
    ASSERT_TRUE(loadFrame());
    recordingPainter p;
    const float x = 100.3f, y = 50.6f, width = 600, height = 400, s = 1.3f;
    // The paper rectangle is inset by 110k and 118k, with k = 0.338 here. The eight border pieces
    // follow it, and the centre piece (index 4) is skipped.
    drawFrame(p, x, y, width, height, s);
    const float k = 0.26f * s;
    ASSERT_EQ(p.calls.size(), 9u);
    EXPECT_EQ(p.calls[0].op, "rect");
    EXPECT_EQ(p.calls[0].colour, 0xFFFDFCF8u);
    EXPECT_NEAR(p.calls[0].r.X, x + 110 * k, 1e-4);
    EXPECT_NEAR(p.calls[0].r.Y, y + 118 * k, 1e-4);
    EXPECT_NEAR(p.calls[0].r.W, width - 221 * k, 1e-4);
    EXPECT_NEAR(p.calls[0].r.H, height - 244 * k, 1e-4);
    const std::vector<paintCall> pieces(p.calls.begin() + 1, p.calls.end());
    // Piece edges are rounded to whole pixels so neighbours share edges. For example, 100.3 rounds
    // to 100 and 700.3 to 700, and 50.6 rounds to 51 and 450.6 to 451.
    const float xs[4] = {100, std::round(x + 200 * k), std::round(x + width - 200 * k), 700};
    const float ys[4] = {51, std::round(y + 190 * k), std::round(y + height - 190 * k), 451};
    std::size_t n = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1) continue;
            const paintCall& c = pieces[n++];
            EXPECT_EQ(c.pic, framePiece(j + 3 * i));
            // Pieces are drawn with an opaque white tint, so their pixels are not recoloured.
            EXPECT_EQ(c.colour, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(c.r.X, xs[j]);
            EXPECT_FLOAT_EQ(c.r.X + c.r.W, xs[j + 1]);
            EXPECT_FLOAT_EQ(c.r.Y, ys[i]);
            EXPECT_FLOAT_EQ(c.r.Y + c.r.H, ys[i + 1]);
        }
}

}  // namespace pictures_test
}  // namespace kalmeo
