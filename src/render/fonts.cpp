/*
 * Parses TrueType and OpenType bytes with stb_truetype after checking the table directory against
 * the byte count, then builds the role-indexed font set: embedded file first, then each system
 * file in order, else the fallback face. fontSet::face makes and caches one fontFace per role and
 * tenth of a pixel. Each face lazily caches glyph indices, advances, kerning and sub-pixel
 * coverage bitmaps, and empties its bitmaps when they pass their limit. A parsedFont keeps its own
 * copy of the bytes only when they came from a file, since stb_truetype keeps pointing at the data
 * it was given.
 */
#include "render/fonts.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/assets.hpp"
#include "base/files.hpp"

namespace kalmeo {

// info points into the parsed bytes, so owned must stay alive and unmoved for as long as info is
// used; keeping both in one shared object does that.
struct parsedFont {
    std::string owned;  // empty when the bytes are embedded in the program
    stbtt_fontinfo info{};
};

namespace {

// Font tables store their numbers big-endian; this reads four bytes as one 32-bit value.
std::uint32_t be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The parser trusts the table directory; a damaged or foreign file must not send
// it outside the bytes. Checks the font's signature and that every table lies
// within the file, with the fixed-size tables it reads long enough.
bool plausibleFont(const unsigned char* data, std::size_t size, std::size_t offset) {
    if (offset > size || size - offset < 12) return false;
    const unsigned char* font = data + offset;
    const std::uint32_t tag = be32(font);
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) return false;
    const std::size_t tables = static_cast<std::size_t>(font[4]) << 8 | font[5];
    // Each table record takes 16 bytes after the 12-byte header, so the count is checked against
    // what is left; a count of 0 is refused too.
    if (tables == 0 || (size - offset - 12) / 16 < tables) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* rec = font + 12 + 16 * i;
        // Widened to 64 bits so start + length cannot wrap: 0xFFFFFFF0 + 0x20 stays larger than
        // any size and fails the test.
        const std::uint64_t start = be32(rec + 8), length = be32(rec + 12);
        if (start + length > size) return false;
        const std::uint32_t name = be32(rec);
        if (name == 0x68656164u /* head */ && length < 54) return false;
        if (name == 0x68686561u /* hhea */ && length < 36) return false;
    }
    return true;
}

std::shared_ptr<const parsedFont> parseAt(std::shared_ptr<parsedFont> f, const unsigned char* data, std::size_t size,
                                          int offset) {
    // The offset from a collection is negative when stb finds no font at the index asked for.
    if (offset < 0 || !plausibleFont(data, size, static_cast<std::size_t>(offset))) return nullptr;
    if (!stbtt_InitFont(&f->info, data, offset)) return nullptr;
    // The em size divides every scale; a font without one is unusable.
    if (static_cast<std::size_t>(f->info.head) + 20 > size) return nullptr;
    // info.head is the head table's offset in data; the 20-byte check above keeps head[18] and
    // head[19], the big-endian em size, within the bytes.
    const unsigned char* head = data + f->info.head;
    if (((head[18] << 8) | head[19]) == 0) return nullptr;
    return f;
}

std::shared_ptr<const parsedFont> parse(std::shared_ptr<parsedFont> f, const unsigned char* data, std::size_t size) {
    if (size < 12) return nullptr;
    // A collection never parses as a single font; go straight to its first font.
    if (std::string_view(reinterpret_cast<const char*>(data), 4) == "ttcf") {
        // Bytes 8 to 11 of a collection header hold its font count; an empty collection gives no
        // font.
        if (size < 16 || (data[8] << 24 | data[9] << 16 | data[10] << 8 | data[11]) == 0) return nullptr;
        return parseAt(f, data, size, stbtt_GetFontOffsetForIndex(data, 0));
    }
    return parseAt(f, data, size, 0);
}

// Lengths are kept in 1/64 pixel: 10.3 pixels becomes lround(659.2) = 659.
int to64(float v) { return static_cast<int>(std::lround(v * 64.0f)); }

}  // namespace

// The bytes are moved into the font before their pointer is taken, so the parser points at storage
// the font keeps.
std::shared_ptr<const parsedFont> parseFontBytes(std::string bytes) {
    auto f = std::make_shared<parsedFont>();
    f->owned = std::move(bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(f->owned.data());
    return parse(f, data, f->owned.size());
}

// The embedded data is handed to the parser directly and owned stays empty.
std::shared_ptr<const parsedFont> parseEmbeddedFont(std::string_view embeddedPath) {
    auto bytes = embedded(embeddedPath);
    if (!bytes) return nullptr;
    return parse(std::make_shared<parsedFont>(), reinterpret_cast<const unsigned char*>(bytes->data()),
                 bytes->size());
}

std::shared_ptr<const parsedFont> parseFontFile(const std::filesystem::path& path) {
    fileContent c = readFile(path);
    if (c.status != readStatus::ok) return nullptr;
    return parseFontBytes(std::move(c.bytes));
}

std::string_view embeddedFontPath(fontRole role) {
    switch (role) {
        case fontLight: return "assets/fonts/Nunito-Light.ttf";
        case fontRegular: return "assets/fonts/Nunito-Regular.ttf";
        case fontSemiBold: return "assets/fonts/Nunito-SemiBold.ttf";
        case fontMedium: return "assets/fonts/Nunito-Medium.ttf";
        case fontItalic: return "assets/fonts/Nunito-Italic.ttf";
        case fontMono: break;
    }
    return {};
}

// Every role starts on the fallback face, so a role with neither an embedded nor a system font
// still draws; if the fallback fails too, such a slot holds null.
fontSet loadFontSet() {
    fontSet set;
    auto fallback = parseEmbeddedFont(fallbackFontPath);
    for (auto& f : set.fonts) f = fallback;
    for (int i = 0; i < fontRoleCount; ++i) {
        auto role = static_cast<fontRole>(i);
        std::shared_ptr<const parsedFont> found;
        // fontMono has no embedded path, so it goes straight to the system files.
        if (auto path = embeddedFontPath(role); !path.empty()) found = parseEmbeddedFont(path);
        if (!found)
            for (const auto& file : systemFontFiles(role))
                if ((found = parseFontFile(file))) break;
        if (found) set.fonts[i] = found;
    }
    return set;
}

fontSet& overlayFonts() {
    // A function-local static: loaded on the first call only, with initialisation the language
    // makes thread-safe.
    static fontSet set = loadFontSet();
    return set;
}

fontFace& fontSet::face(fontRole role, float size) {
    // Sizes are keyed in truncated tenths: 14.37 and 14.31 share key 143, and the face made first
    // serves both at its own size.
    std::pair<int, int> key{static_cast<int>(role), static_cast<int>(size * 10)};
    // Every new size would otherwise stay for the life of the process.
    if (faces.size() >= maxFaces && faces.find(key) == faces.end()) faces.clear();
    // When 48 faces are held and a new key arrives, all of them were just cleared, so a reference
    // from an earlier call holds only until this one.
    auto& slot = faces[key];
    if (!slot) slot = std::make_unique<fontFace>(fonts.at(static_cast<std::size_t>(role)), size);
    return *slot;
}

fontFace::fontFace(std::shared_ptr<const parsedFont> font, float size) : font_(std::move(font)) {
    // With a null font the scale and metrics stay 0, every query returns 0 and bitmaps stay empty.
    if (!font_) return;
    // size pixels per em, rounded to 1/64 of a pixel; no hinting.
    float ppem = static_cast<float>(std::lround(size * 64.0f)) / 64.0f;
    scale_ = stbtt_ScaleForMappingEmToPixels(&font_->info, ppem);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&font_->info, &asc, &desc, &gap);
    // desc is negative, so asc − desc + gap spans the whole line; with scale 0.01 and asc 1000 the
    // ascent is 10 pixels, stored as 640.
    ascent_ = to64(static_cast<float>(asc) * scale_);
    lineHeight_ = to64(static_cast<float>(asc - desc + gap) * scale_);
    // Glyph boxes lie within the font's box; a quarter-pixel shift and the
    // rounding of the bitmap box add at most a pixel on each side.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetFontBoundingBox(&font_->info, &x0, &y0, &x1, &y1);
    // Each side reaches 2 pixels past the scaled font box and y is flipped, since font units grow
    // upwards; x from −100 to 1000 at scale 0.02 gives −4 and 22.
    ink_ = {std::min(0, static_cast<int>(std::floor(static_cast<float>(x0) * scale_)) - 2),
            std::min(-1, static_cast<int>(std::floor(-static_cast<float>(y1) * scale_)) - 2),
            std::max(0, static_cast<int>(std::ceil(static_cast<float>(x1) * scale_)) + 2),
            std::max(1, static_cast<int>(std::ceil(-static_cast<float>(y0) * scale_)) + 2)};
}

int fontFace::glyphIndex(char32_t c) {
    if (!font_) return 0;
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    // A character the font lacks gives index 0, which is cached like any other result, so it is
    // looked up only once.
    int g = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(c));
    glyphs_.emplace(c, g);
    return g;
}

int fontFace::advance(int glyph) {
    if (!font_) return 0;
    auto it = advances_.find(glyph);
    if (it != advances_.end()) return it->second;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&font_->info, glyph, &adv, &lsb);
    int v = to64(static_cast<float>(adv) * scale_);
    advances_.emplace(glyph, v);
    return v;
}

int fontFace::kerning(int left, int right) {
    if (!font_) return 0;
    // Both indices become unsigned 32-bit halves of one key, so the pair (3, 5) and the pair (5,
    // 3) are cached apart.
    std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left)) << 32) |
                        static_cast<std::uint32_t>(right);
    auto it = kerns_.find(key);
    if (it != kerns_.end()) return it->second;
    int v = to64(static_cast<float>(stbtt_GetGlyphKernAdvance(&font_->info, left, right)) * scale_);
    kerns_.emplace(key, v);
    return v;
}

const glyphBitmap& fontFace::bitmap(int glyph, int subX, int subY) {
    // Glyph shifted past 8 bits, subX in bits 2 and 3, subY in bits 0 and 1: glyph 7 at (2, 1) is
    // 1792 | 9 = 1801.
    std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(glyph)) << 8) |
                        static_cast<std::uint64_t>((subX & 3) << 2 | (subY & 3));
    auto it = bitmaps_.find(key);
    if (it != bitmaps_.end()) return it->second;
    // Past 4 MiB every bitmap is dropped before the new one is added, so a reference returned
    // earlier holds only until such a call.
    if (glyphBytes_ > maxGlyphBytes) {
        bitmaps_.clear();
        glyphBytes_ = 0;
    }
    glyphBitmap b;
    if (font_ && !stbtt_IsGlyphEmpty(&font_->info, glyph)) {
        // Quarters become the shift stb applies: subX 3 moves the glyph 0.75 pixel right.
        float sx = static_cast<float>(subX & 3) / 4, sy = static_cast<float>(subY & 3) / 4;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&font_->info, glyph, scale_, scale_, sx, sy, &x0, &y0, &x1, &y1);
        b.left = x0;
        b.top = y0;
        b.width = std::max(0, x1 - x0);
        b.height = std::max(0, y1 - y0);
        b.coverage.assign(static_cast<std::size_t>(b.width) * b.height, 0);
        if (b.width > 0 && b.height > 0)
            stbtt_MakeGlyphBitmapSubpixel(&font_->info, b.coverage.data(), b.width, b.height, b.width, scale_,
                                          scale_, sx, sy, glyph);
    }
    // A fixed overhead is counted per entry, so empty glyphs such as a space also count toward the
    // limit.
    glyphBytes_ += b.coverage.size() + sizeof(glyphBitmap) + 32;
    return bitmaps_.emplace(key, std::move(b)).first->second;
}

}  // namespace kalmeo
