/*
 * Builds a Windows ICO file holding PNG images: a 6-byte header, one 16-byte directory entry per
 * image, then the PNG bytes in the same order; appIconICO renders the application icon at each
 * listed size and passes the PNGs to icoFile.
 */
#include "render/ico.hpp"

#include <cstdint>

#include "render/icons.hpp"
#include "render/png.hpp"

namespace kalmeo {

namespace {

// Little-endian, low byte first: 0x1234 is written as 0x34, 0x12.
void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::string icoFile(const std::vector<std::pair<int, std::string>>& images) {
    std::string out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, static_cast<unsigned>(images.size()));
    // Image data starts after the header and directory: for six images, 6 + 16 × 6 = 102.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& [size, png] : images) {
        out += static_cast<char>(size % 256);  // 256 is written as 0
        out += static_cast<char>(size % 256);
        out += '\0';  // colour count
        out += '\0';  // reserved
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(png.size()));
        put32(out, offset);
        // Offsets assume the PNGs follow in directory order, as the next loop appends them.
        offset += static_cast<std::uint32_t>(png.size());
    }
    for (const auto& image : images) out += image.second;
    return out;
}

std::string appIconICO() {
    std::vector<std::pair<int, std::string>> images;
    for (int n : appIconSizes) images.emplace_back(n, renderPNG(n, drawAppIcon));
    return icoFile(images);
}

}  // namespace kalmeo
