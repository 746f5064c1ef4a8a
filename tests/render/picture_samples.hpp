#pragma once
// Small pictures made on the spot for the picture and backdrop tests, in every
// file format the program reads.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/image.hpp"
#include "render/picture_codec.hpp"

namespace kalmeo::testing {

inline rgbaImage solidPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    rgbaImage pic(w, h);
    for (std::size_t i = 0; i < pic.pix.size(); i += 4) {
        pic.pix[i] = r;
        pic.pix[i + 1] = g;
        pic.pix[i + 2] = b;
        pic.pix[i + 3] = a;
    }
    return pic;
}

// Red grows from left to right, green from top to bottom, blue is constant.
inline rgbaImage gradientPicture(int w, int h) {
    rgbaImage pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pic.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(w > 1 ? x * 255 / (w - 1) : 0);
            p[1] = static_cast<std::uint8_t>(h > 1 ? y * 255 / (h - 1) : 0);
            p[2] = 90;
            p[3] = 255;
        }
    return pic;
}

inline const std::uint8_t* pixelAt(const rgbaImage& pic, int x, int y) { return pic.row(y) + 4 * x; }

inline void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

inline std::string pngBytes(const rgbaImage& pic) {
    std::string out;
    stbi_write_png_to_func(appendBytes, &out, pic.width, pic.height, 4, pic.pix.data(), pic.stride());
    return out;
}

inline std::string bmpBytes(const rgbaImage& pic) {
    std::string out;
    stbi_write_bmp_to_func(appendBytes, &out, pic.width, pic.height, 4, pic.pix.data());
    return out;
}

inline std::string jpegBytes(const rgbaImage& pic, int quality = 90) {
    auto bytes = encodeJPEG(pic, quality);
    return bytes ? *bytes : std::string();
}

namespace detail {

inline void put16le(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void put32be(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

inline std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

inline void pngChunk(std::string& out, std::string_view type, std::string_view data) {
    put32be(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    put32be(out, crc32(body));
}

}  // namespace detail

// The start of a PNG file: signature and header chunk, no pixels.
inline std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    std::string ihdr;
    detail::put32be(ihdr, w);
    detail::put32be(ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    detail::pngChunk(out, "IHDR", ihdr);
    return out;
}

// The start of a JPEG file up to its frame header, no pixels.
inline std::string jpegHeaderOnly(unsigned w, unsigned h) {
    std::string out("\xFF\xD8", 2);
    out += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    out += std::string("\xFF\xC0\x00\x11\x08", 5);
    out += static_cast<char>(h >> 8);
    out += static_cast<char>(h & 0xFF);
    out += static_cast<char>(w >> 8);
    out += static_cast<char>(w & 0xFF);
    out += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return out;
}

// A black picture of any size as a 1-bit grey PNG whose pixel data is stored
// uncompressed: about w × h / 8 bytes, cheap to make even for huge sizes.
inline std::string blackPNG(int w, int h) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    std::string ihdr;
    detail::put32be(ihdr, static_cast<std::uint32_t>(w));
    detail::put32be(ihdr, static_cast<std::uint32_t>(h));
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    detail::pngChunk(out, "IHDR", ihdr);

    // Each row is a filter byte and w / 8 bytes of pixels, all zero.
    const std::size_t raw = static_cast<std::size_t>(h) * (1 + (static_cast<std::size_t>(w) + 7) / 8);
    std::string z("\x78\x01", 2);
    std::size_t done = 0;
    do {
        std::size_t n = std::min<std::size_t>(65535, raw - done);
        done += n;
        z += static_cast<char>(done == raw ? 1 : 0);  // stored block, last one flagged
        detail::put16le(z, static_cast<unsigned>(n));
        detail::put16le(z, static_cast<unsigned>(~n & 0xFFFF));
        z.append(n, '\0');
    } while (done < raw);
    // Adler-32 of zeros: a stays 1, b gains 1 per byte.
    detail::put32be(z, static_cast<std::uint32_t>(((raw % 65521) << 16) | 1));
    detail::pngChunk(out, "IDAT", z);
    detail::pngChunk(out, "IEND", "");
    return out;
}

// An animated GIF with a four-colour palette; each frame lists one palette index per
// pixel. The pixel codes are written without compression (a clear code every two
// codes keeps the code size at three bits), which every decoder reads.
inline std::string gifBytes(int w, int h, const std::array<std::uint32_t, 4>& palette,
                            const std::vector<std::vector<std::uint8_t>>& frames) {
    std::string out = "GIF89a";
    detail::put16le(out, static_cast<unsigned>(w));
    detail::put16le(out, static_cast<unsigned>(h));
    out += static_cast<char>(0xF1);  // global palette of 4 colours
    out += '\0';
    out += '\0';
    for (std::uint32_t c : palette) {
        out += static_cast<char>((c >> 16) & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>(c & 0xFF);
    }
    for (const auto& frame : frames) {
        out += std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);  // keep the frame, 0.1 s
        out += '\x2C';
        detail::put16le(out, 0);
        detail::put16le(out, 0);
        detail::put16le(out, static_cast<unsigned>(w));
        detail::put16le(out, static_cast<unsigned>(h));
        out += '\0';
        out += '\x02';  // minimum code size

        std::string data;
        std::uint32_t bits = 0;
        int count = 0;
        auto code = [&](unsigned c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                data += static_cast<char>(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        for (std::size_t i = 0; i < frame.size(); ++i) {
            if (i % 2 == 0) code(4);  // clear
            code(frame[i] & 3u);
        }
        code(5);  // end of information
        if (count > 0) data += static_cast<char>(bits & 0xFF);
        for (std::size_t at = 0; at < data.size(); at += 255) {
            std::size_t n = std::min<std::size_t>(255, data.size() - at);
            out += static_cast<char>(n);
            out += data.substr(at, n);
        }
        out += '\0';
    }
    out += '\x3B';
    return out;
}

// False where the platform's imaging component has no WebP decoder (Wine's may lack
// one): WebP files are then refused like any unreadable file.
bool platformDecodesWebP();

// A 3 × 2 lossless WebP: red, green, blue / white, black, (200, 100, 50) at alpha 128.
inline std::string losslessWebP() {
    static const unsigned char bytes[] = {
        0x52, 0x49, 0x46, 0x46, 0x3e, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c, 0x32, 0x00,
        0x00, 0x00, 0x2f, 0x02, 0x40, 0x00, 0x10, 0x2f, 0x20, 0x10, 0x20, 0x88, 0xf5, 0x9f, 0x60, 0x43, 0x20, 0x90,
        0xe4, 0x6f, 0x36, 0xd5, 0x02, 0x01, 0x82, 0x26, 0xff, 0x6d, 0x04, 0x04, 0x45, 0xd7, 0x2d, 0x17, 0x60, 0x6c,
        0x72, 0x6c, 0x55, 0x50, 0x90, 0xb6, 0x01, 0x8b, 0xbb, 0xa7, 0x64, 0x11, 0xfd, 0x8f, 0xab, 0x03};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A 16 × 8 lossy WebP of the colour (50, 100, 150).
inline std::string lossyWebP() {
    static const unsigned char bytes[] = {
        0x52, 0x49, 0x46, 0x46, 0x38, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x20,
        0x2c, 0x00, 0x00, 0x00, 0xf0, 0x01, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x00, 0x08, 0x00, 0x01, 0x40,
        0x26, 0x25, 0xa0, 0x02, 0x74, 0xba, 0x01, 0xf8, 0x00, 0x04, 0x4c, 0x00, 0x00, 0xfe, 0xf0, 0x1b,
        0xdf, 0xff, 0x1b, 0xb7, 0x18, 0x6f, 0xc1, 0x77, 0xfb, 0xef, 0x40, 0x6f, 0x03, 0x00, 0x00, 0x00};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace kalmeo::testing
