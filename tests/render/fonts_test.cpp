/*
 * Checks the font layer: the shared overlay set holds the embedded faces in their roles, faces are
 * cached per role and tenth of a pixel under a size cap, glyph memory stays bounded, and font
 * files are parsed or refused. Fonts are compared through a signature of line height, ascent and
 * the width of one sample string at 32 px. The FontFiles fixture writes bytes into a per-run
 * temporary folder, so damaged files and a hand-built collection can go through the file parser.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/assets.hpp"
#include "render/fonts.hpp"
#include "render/text_layout.hpp"

namespace kalmeo {
namespace fonts_test {

// Metrics that tell two fonts apart at one size.
struct signature {
    // Three integer metrics compared together by the defaulted ==; a font that differs in weight
    // or design is expected to change at least one of them.
    int lineHeight, ascent, widthA;
    bool operator==(const signature&) const = default;
};

signature signatureOf(std::shared_ptr<const parsedFont> font) {
    fontFace f(std::move(font), 32);
    return {f.lineHeight(), f.ascent(), measureText(f, "Pause détente")};
}

// Goes through the set's face cache rather than building a face, so it measures the face the
// renderer would be handed.
signature signatureOf(fontSet& set, fontRole role) {
    fontFace& f = set.face(role, 32);
    return {f.lineHeight(), f.ascent(), measureText(f, "Pause détente")};
}

TEST(FontSet, EmbeddedNunitoFacesTakeTheirRoles) {
    fontSet& set = overlayFonts();
    for (int i = 0; i < fontRoleCount; ++i) ASSERT_TRUE(set.fonts[i]) << i;
    for (fontRole role : {fontLight, fontRegular, fontSemiBold, fontMedium, fontItalic}) {
        SCOPED_TRACE(role);
        auto nunito = parseEmbeddedFont(embeddedFontPath(role));
        ASSERT_TRUE(nunito);
        EXPECT_EQ(signatureOf(set, role), signatureOf(nunito));
    }
    // Weights differ: the light and semi-bold faces are not the same font.
    EXPECT_NE(signatureOf(set, fontLight), signatureOf(set, fontSemiBold));
}

TEST(FontSet, FallbackFaceIsBuiltIn) {
    auto fallback = parseEmbeddedFont(fallbackFontPath);
    ASSERT_TRUE(fallback);
    fontFace f(fallback, 20);
    // The comparison against 20 × 64 reads the line height in 64ths of a pixel, so a 20 px face
    // must give lines taller than 20 px; glyphIndex gives 0 for a missing character, so é must be
    // covered.
    EXPECT_GT(f.lineHeight(), 20 * 64);
    EXPECT_NE(f.glyphIndex(U'é'), 0);
}

TEST(FontSet, FacesAreCachedByTenthOfAPixel) {
    fontSet set = loadFontSet();
    // 24.01 and 24.09 fall in the same tenth and share one face, 24.1 starts the next tenth, and
    // another role never shares, so three faces end up cached.
    fontFace& a = set.face(fontMedium, 24.01f);
    EXPECT_EQ(&set.face(fontMedium, 24.09f), &a);
    EXPECT_NE(&set.face(fontMedium, 24.1f), &a);
    EXPECT_NE(&set.face(fontRegular, 24.01f), &a);
    EXPECT_EQ(set.faces.size(), 3u);
}

// Every size and every glyph used to stay for the life of the process.
TEST(FontSet, FacesAndGlyphsAreBounded) {
    fontSet set = loadFontSet();
    // Sizes 10.0 to 29.9 in tenths are 200 distinct cache keys, so eviction must hold the count at
    // maxFaces after every request.
    for (int i = 0; i < 200; ++i) {
        set.face(fontRegular, 10 + static_cast<float>(i) / 10);
        EXPECT_LE(set.faces.size(), maxFaces);
    }
    fontFace& big = set.face(fontMedium, 120);
    // Characters 0x20 to 0x17F, four variants each, fill the glyph cache of a 120 px face; at
    // every step the byte count may pass maxGlyphBytes by at most 1 MiB.
    for (char32_t c = 0x20; c < 0x180; ++c)
        for (int q = 0; q < 4; ++q) {
            big.bitmap(big.glyphIndex(c), q, q);
            EXPECT_LE(big.glyphBytes(), maxGlyphBytes + (1u << 20)) << static_cast<unsigned>(c);
        }
    set.releaseFaces();
    EXPECT_TRUE(set.faces.empty());
    EXPECT_TRUE(set.fonts[fontMedium] != nullptr);  // the parsed fonts stay
}

TEST(FontSet, FaceMetricsScaleWithSize) {
    fontSet& set = overlayFonts();
    fontFace& small = set.face(fontRegular, 20);
    fontFace& large = set.face(fontRegular, 40);
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 2);
    EXPECT_NEAR(large.ascent(), 2 * small.ascent(), 2);
    EXPECT_LT(small.ascent(), small.lineHeight());
}

class FontFiles : public ::testing::Test {
protected:
    // Named after the run's random seed so separate runs get separate folders; TearDown removes
    // the folder and everything written into it.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kalmeo-fonts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const char* name, const std::string& bytes) {
        auto p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST_F(FontFiles, MissingOrDamagedFilesGiveNoFont) {
    EXPECT_FALSE(parseFontFile(dir / "absent.ttf"));
    EXPECT_FALSE(parseFontFile(write("empty.ttf", "")));
    EXPECT_FALSE(parseFontFile(write("text.ttf", "ceci n'est pas une police de caractères")));
    const std::string ttf(*embedded(embeddedFontPath(fontRegular)));
    // The first 10 bytes and the first half of a real font: a cut file must be refused, not parsed
    // from what remains.
    EXPECT_FALSE(parseFontFile(write("header.ttf", ttf.substr(0, 10))));
    EXPECT_FALSE(parseFontFile(write("half.ttf", ttf.substr(0, ttf.size() / 2))));
    // A font signature followed by a table directory that claims far too much.
    std::string bogus("\x00\x01\x00\x00\xFF\xFF", 6);
    bogus.resize(64, '\x7F');
    EXPECT_FALSE(parseFontFile(write("bogus.ttf", bogus)));
    EXPECT_FALSE(parseFontFile(write("bogus.ttc", "ttcf" + bogus)));
}

TEST_F(FontFiles, SingleFontAndFirstFontOfACollection) {
    const std::string ttf(*embedded(embeddedFontPath(fontSemiBold)));
    auto single = parseFontFile(write("single.ttf", ttf));
    ASSERT_TRUE(single);
    const signature expected = signatureOf(single);

    // A collection holding that font: a 16-byte header, then the font with its
    // table offsets moved by 16 since they count from the start of the file.
    auto be32 = [](const std::string& s, std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
               static_cast<unsigned char>(s[at + 3]);
    };
    auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (24 - 8 * k));
    };
    std::string moved = ttf;
    // The table count is the big-endian 16-bit field at offset 4; each 16-byte directory record
    // starts at offset 12 and holds its table offset at byte 8, which is the field moved by 16
    // here.
    const int tables = static_cast<unsigned char>(ttf[4]) << 8 | static_cast<unsigned char>(ttf[5]);
    for (int i = 0; i < tables; ++i) put32(moved, 12 + 16 * i + 8, be32(ttf, 12 + 16 * i + 8) + 16);
    // Collection header: tag, version 1.0, one font, and that font's offset 16, right after the
    // header.
    std::string ttc = "ttcf";
    ttc.append("\x00\x01\x00\x00", 4);
    ttc.append("\x00\x00\x00\x01", 4);
    ttc.append("\x00\x00\x00\x10", 4);
    ttc += moved;
    auto collected = parseFontFile(write("collection.ttc", ttc));
    ASSERT_TRUE(collected);
    EXPECT_EQ(signatureOf(collected), expected);
}

}  // namespace fonts_test
}  // namespace kalmeo
