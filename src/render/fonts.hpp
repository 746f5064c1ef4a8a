#pragma once
// The font set: one parsed TrueType font per role (embedded Nunito, else a system
// font, else the built-in fallback face) and the faces made from them per size.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/image.hpp"
#include "render/painter.hpp"

namespace kalmeo {

struct parsedFont;  // the font's bytes and the parser's view of them

// Anti-aliased coverage of one glyph at one sub-pixel position.
struct glyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;  // from the pen position, in pixels
    int top = 0;   // from the baseline, in pixels, negative upwards
    std::vector<std::uint8_t> coverage;
};

// A font at one size. Lengths are in 1/64 pixel. Not locked: one thread uses it.
class fontFace {
public:
    fontFace(std::shared_ptr<const parsedFont> font, float size);

    int lineHeight() const { return lineHeight_; }
    int ascent() const { return ascent_; }
    // Whole pixels round the pen position on the baseline that any glyph's
    // coverage may reach: x0 ≤ 0 ≤ x1 and y0 < 0 < y1 (y downwards).
    pixelBox inkReach() const { return ink_; }
    // Bytes held by the cached glyph coverage.
    std::size_t glyphBytes() const { return glyphBytes_; }

    int glyphIndex(char32_t c);
    int advance(int glyph);
    int kerning(int left, int right);
    // subX and subY are the pen's fraction of a pixel in quarters (0 to 3).
    const glyphBitmap& bitmap(int glyph, int subX, int subY);

private:
    struct glyphInfo {
        int index;
        int advance;
    };
    std::shared_ptr<const parsedFont> font_;
    float scale_ = 0;  // pixels per font unit
    int lineHeight_ = 0;
    int ascent_ = 0;
    pixelBox ink_;
    std::size_t glyphBytes_ = 0;
    std::unordered_map<char32_t, int> glyphs_;
    std::unordered_map<int, int> advances_;
    std::unordered_map<std::uint64_t, int> kerns_;
    std::unordered_map<std::uint64_t, glyphBitmap> bitmaps_;
};

// Glyph coverage a face keeps before it starts again from empty.
inline constexpr std::size_t maxGlyphBytes = 4u << 20;
// Faces a set keeps before it starts again from empty.
inline constexpr std::size_t maxFaces = 48;

struct fontSet {
    std::array<std::shared_ptr<const parsedFont>, fontRoleCount> fonts;
    std::map<std::pair<int, int>, std::unique_ptr<fontFace>> faces;

    // The face of a role at size pixels per em, cached by the tenth of a pixel.
    // The reference holds until the next call.
    fontFace& face(fontRole role, float size);
    // Drops every face and its glyphs; the parsed fonts stay.
    void releaseFaces() { faces.clear(); }
};

// A font file parsed as a single font, else as a collection's first font.
std::shared_ptr<const parsedFont> parseFontFile(const std::filesystem::path& path);
std::shared_ptr<const parsedFont> parseFontBytes(std::string bytes);
std::shared_ptr<const parsedFont> parseEmbeddedFont(std::string_view embeddedPath);

fontSet loadFontSet();
// The process-wide set, loaded once on first use.
fontSet& overlayFonts();

// The system font files tried for a role without a usable embedded font, in order.
std::vector<std::filesystem::path> systemFontFiles(fontRole role);

// The embedded file of a role ("assets/fonts/Nunito-Light.ttf"), empty for none.
std::string_view embeddedFontPath(fontRole role);
inline constexpr std::string_view fallbackFontPath = "assets/fonts/fallback/DejaVuSans.ttf";

}  // namespace kalmeo
