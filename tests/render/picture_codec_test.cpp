/*
 * Exercises the picture codec with sample files built in memory: format detection by signature,
 * header-only size reading, decoding of PNG, JPEG, GIF and WebP, JPEG encoding, and refusal of
 * anything else. Every refusal shown here carries unreadablePictureMessage, whether the format is
 * unknown, the pixel count is too high or the data is damaged. WebP support depends on the
 * platform, so those cases check either the decoded pixels or that refusal. The last tests cut and
 * corrupt valid samples and require only a consistent picture or the refusal.
 */
#include "render/picture_codec.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "render/picture_samples.hpp"

namespace kalmeo {
namespace picture_codec_test {

using namespace kalmeo::testing;

// Compares the four channels in RGBA order, each within the tolerance; 0 demands exact values, as
// for lossless formats.
void expectPixel(const rgbaImage& pic, int x, int y, std::array<int, 4> rgba, int tolerance = 0) {
    const std::uint8_t* p = pixelAt(pic, x, y);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(p[c], rgba[c], tolerance) << "pixel (" << x << ", " << y << ") channel " << c;
}

TEST(PictureCodec, FormatsAreToldBySignature) {
    rgbaImage pic = gradientPicture(5, 4);
    struct sample {
        std::string name;
        std::string bytes;
        pictureFormat format;
    };
    // BMP is a real picture format the codec does not read, so it must count as unknown; the text
    // and RIFF samples check that a similar prefix or a RIFF file holding something else is not
    // taken for GIF or WebP.
    const sample samples[] = {
        {"jpeg", jpegBytes(pic), pictureFormat::jpeg},
        {"png", pngBytes(pic), pictureFormat::png},
        {"gif", gifBytes(2, 1, {0, 0, 0, 0}, {{0, 1}}), pictureFormat::gif},
        {"webp", losslessWebP(), pictureFormat::webp},
        {"bmp", bmpBytes(pic), pictureFormat::unknown},
        {"text", "GIF89 is not a picture", pictureFormat::unknown},
        {"riff without webp", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), pictureFormat::unknown},
        {"empty", "", pictureFormat::unknown},
    };
    for (const auto& s : samples) EXPECT_EQ(pictureFormatOf(s.bytes), s.format) << s.name;
}

TEST(PictureCodec, HeadersGiveTheSizeOfEveryFormat) {
    rgbaImage pic = gradientPicture(7, 3);
    struct sample {
        std::string name;
        std::string bytes;
        int w, h;
    };
    const sample samples[] = {
        {"jpeg", jpegBytes(pic), 7, 3},
        {"png", pngBytes(pic), 7, 3},
        {"gif", gifBytes(3, 2, {0, 0, 0, 0}, {{0, 1, 2, 3, 0, 1}}), 3, 2},
        {"webp lossless", losslessWebP(), 3, 2},
        {"webp lossy", lossyWebP(), 16, 8},
        {"huge png", pngHeaderOnly(40000, 30000), 40000, 30000},
        {"huge jpeg", jpegHeaderOnly(65535, 60000), 65535, 60000},
        {"tiny jpeg", jpegHeaderOnly(1, 1), 1, 1},
    };
    // The huge and tiny samples carry only a header, so their size must come from it without any
    // decoding; 65535 is the most a 16-bit JPEG dimension holds.
    for (const auto& s : samples) {
        auto size = readPictureHeader(s.bytes);
        // Without a platform WebP decoder even the header is refused, with the common message.
        if (s.name.starts_with("webp") && !platformDecodesWebP()) {
            ASSERT_FALSE(size.ok()) << s.name;
            EXPECT_EQ(size.message(), unreadablePictureMessage);
            continue;
        }
        ASSERT_TRUE(size.ok()) << s.name << ": " << size.message();
        EXPECT_EQ(size->width, s.w) << s.name;
        EXPECT_EQ(size->height, s.h) << s.name;
    }
}

TEST(PictureCodec, PngAndJpegDecodeToTheirPixels) {
    rgbaImage pic = gradientPicture(9, 6);
    // Byte 3 is the alpha of pixel (0, 0); PNG is lossless, so the decoded bytes must equal the
    // source exactly, transparency included.
    pic.pix[3] = 0;  // one transparent pixel survives PNG
    auto png = decodePicture(pngBytes(pic));
    ASSERT_TRUE(png.ok()) << png.message();
    EXPECT_EQ(png->pix, pic.pix);

    rgbaImage solid = solidPicture(16, 16, 200, 60, 30);
    // Quality 95 on a flat colour; the centre pixel may drift by 4 per channel through block
    // compression.
    auto jpeg = decodePicture(jpegBytes(solid, 95));
    ASSERT_TRUE(jpeg.ok()) << jpeg.message();
    ASSERT_EQ(jpeg->width, 16);
    ASSERT_EQ(jpeg->height, 16);
    expectPixel(*jpeg, 8, 8, {200, 60, 30, 255}, 4);
}

TEST(PictureCodec, GifGivesItsFirstFrame) {
    const std::array<std::uint32_t, 4> palette{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Two frames of indices into the 0xRRGGBB palette; frame one's rows are 0, 1, 2 and 3, 3, 0,
    // so (2, 1) is red, while the all-white second frame must be ignored.
    std::string gif = gifBytes(3, 2, palette, {{0, 1, 2, 3, 3, 0}, {3, 3, 3, 3, 3, 3}});
    auto pic = decodePicture(gif);
    ASSERT_TRUE(pic.ok()) << pic.message();
    ASSERT_EQ(pic->width, 3);
    ASSERT_EQ(pic->height, 2);
    expectPixel(*pic, 0, 0, {255, 0, 0, 255});
    expectPixel(*pic, 1, 0, {0, 255, 0, 255});
    expectPixel(*pic, 2, 0, {0, 0, 255, 255});
    expectPixel(*pic, 0, 1, {255, 255, 255, 255});
    expectPixel(*pic, 2, 1, {255, 0, 0, 255});
}

// A header and an image descriptor, but no image data: not a picture, not a blank one.
TEST(PictureCodec, GifWithoutImageDataIsRefused) {
    // A 13-byte screen header and a 10-byte image descriptor; each sample stops somewhere before
    // real pixel data.
    std::string screen = std::string("GIF89a\x0A\x00\x0A\x00\x00\x00\x00", 13);
    std::string descriptor = std::string("\x2C\x00\x00\x00\x00\x0A\x00\x0A\x00\x00", 10);
    const std::pair<const char*, std::string> samples[] = {
        {"descriptor and trailer (20 bytes)", screen + descriptor.substr(0, 6) + ";"},
        {"whole descriptor, nothing after", screen + descriptor},
        {"code size, no data", screen + descriptor + "\x02"},
        {"code size and an empty block", screen + descriptor + std::string("\x02\x00;", 3)},
        {"trailer at once", screen + ";"},
        {"an extension only", screen + std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00;", 9)},
    };
    for (const auto& [name, bytes] : samples) {
        auto pic = decodePicture(bytes);
        // The width is printed only when a picture was returned, to show what was made of the
        // bytes.
        EXPECT_FALSE(pic.ok()) << name << ": " << (pic.ok() ? std::to_string(pic->width) : "");
        EXPECT_FALSE(readPictureHeader(bytes).ok()) << name;
    }
    // The same screen with one pixel of data reads.
    const std::array<std::uint32_t, 4> palette{0x102030, 0xA0B0C0, 0xFFFF00, 0x00FFFF};
    EXPECT_TRUE(decodePicture(gifBytes(1, 1, palette, {{2}})).ok());
}

TEST(PictureCodec, WebPDecodes) {
    auto lossless = decodePicture(losslessWebP());
    auto lossy = decodePicture(lossyWebP());
    if (!platformDecodesWebP()) {
        ASSERT_FALSE(lossless.ok());
        ASSERT_FALSE(lossy.ok());
        EXPECT_EQ(lossless.message(), unreadablePictureMessage);
        EXPECT_EQ(lossy.message(), unreadablePictureMessage);
        GTEST_SKIP() << "no WebP decoder on this system: WebP files are refused";
    }
    ASSERT_TRUE(lossless.ok()) << lossless.message();
    ASSERT_TRUE(lossy.ok()) << lossy.message();
    ASSERT_EQ(lossless->width, 3);
    ASSERT_EQ(lossless->height, 2);
    expectPixel(*lossless, 0, 0, {255, 0, 0, 255});
    expectPixel(*lossless, 1, 0, {0, 255, 0, 255});
    expectPixel(*lossless, 2, 0, {0, 0, 255, 255});
    expectPixel(*lossless, 0, 1, {255, 255, 255, 255});
    expectPixel(*lossless, 1, 1, {0, 0, 0, 255});
    // The last pixel is half transparent, so lossless WebP alpha must come through.
    expectPixel(*lossless, 2, 1, {200, 100, 50, 128});
    ASSERT_EQ(lossy->width, 16);
    ASSERT_EQ(lossy->height, 8);
    // Lossy compression is allowed 6 per channel at this inner pixel.
    expectPixel(*lossy, 7, 4, {50, 100, 150, 255}, 6);
}

TEST(PictureCodec, OtherFormatsAreRefused) {
    rgbaImage pic = gradientPicture(4, 4);
    for (const std::string& bytes : {bmpBytes(pic), std::string("hello"), std::string()}) {
        auto header = readPictureHeader(bytes);
        auto decoded = decodePicture(bytes);
        ASSERT_FALSE(header.ok());
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(header.message(), unreadablePictureMessage);
        EXPECT_EQ(decoded.message(), unreadablePictureMessage);
    }
    // decodeJPEG called directly on PNG bytes refuses them with the same message.
    auto png = decodeJPEG(pngBytes(pic));
    ASSERT_FALSE(png.ok());
    EXPECT_EQ(png.message(), unreadablePictureMessage);
}

TEST(PictureCodec, PicturesAboveThePixelLimitAreNotDecoded) {
    // Only the header is valid: the limit must refuse before any pixel is read.
    auto pic = decodePicture(blackPNG(10000, 6001));
    ASSERT_FALSE(pic.ok());
    EXPECT_EQ(pic.message(), unreadablePictureMessage);
}

TEST(PictureCodec, HuffmanTablesWithTooManySymbolsAreRefused) {
    // Sixteen counts of 255 announce 4080 codes; a table has room for 256.
    std::string jpeg = jpegBytes(gradientPicture(16, 16));
    // The untouched file decodes, so the later refusal is due only to the altered counts.
    ASSERT_TRUE(decodePicture(jpeg).ok());
    std::size_t dht = jpeg.find("\xFF\xC4");
    ASSERT_NE(dht, std::string::npos);
    std::string bad = jpeg;
    // Bytes dht+5 to dht+20 are the sixteen code-length counts, after the 2-byte marker, 2-byte
    // length and 1-byte class and id; all are set to 255.
    for (std::size_t i = dht + 5; i < dht + 21; ++i) bad[i] = '\xFF';
    auto pic = decodePicture(bad);
    ASSERT_FALSE(pic.ok());
    EXPECT_EQ(pic.message(), unreadablePictureMessage);
    EXPECT_FALSE(decodeJPEG(bad).ok());

}

TEST(PictureCodec, ScansWithUndefinedHuffmanTablesAreRefused) {
    // The image data names tables 2, which no table segment defines.
    std::string jpeg = jpegBytes(gradientPicture(16, 16));
    std::size_t sos = jpeg.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    ASSERT_EQ(jpeg[sos + 4], '\x03');  // three components, each an id and a table byte
    std::string bad = jpeg;
    // After marker, length and count, sos+5 is the first component's id and sos+6 its table
    // selector; 0x22 picks DC table 2 and AC table 2.
    bad[sos + 6] = '\x22';
    auto pic = decodePicture(bad);
    ASSERT_FALSE(pic.ok());
    EXPECT_EQ(pic.message(), unreadablePictureMessage);
}

// Found by the picture fuzzer (a copy is in its seed corpus): an empty image-data
// chunk before any data makes the PNG reader copy into a buffer it never made.
const std::string_view emptyFirstDataPNG{
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52"
    "\x00\x00\x00\x04\x00\x00\x00\x03\x10\x02\x00\x00\x00\x6B\x06\xE5"
    "\xD2\x00\x00\x00\x04\x67\x41\x4D\x41\x00\x00\xB1\x8F\x0B\xFC\x61"
    "\x05\x00\x00\x00\x20\x63\x48\x52\x4D\x00\x00\x7A\x26\x00\x00\x80"
    "\x84\x00\x00\xFA\x00\x00\x00\x80\xE8\x00\x00\x75\x30\x00\x00\xEA"
    "\x60\x00\x00\x3A\x98\x00\x00\x17\x70\x9C\xBA\x51\x3C\x00\x00\x00"
    "\x06\x62\x4B\x47\x44\xFF\xFF\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00"
    "\x00\x00\x00\x49\x44\x41\x54\x08\xD7\x63\xFC\xFF\x9F\x01\x2B\x60"
    "\x08\x10\x9A\xB4\x11\xD1\xFF\x38\x01\x6C\x60\x60\x60\x68\xC0\x26"
    "\xC1\x00\xC0\xC0\xC0\x80\x4D\x17\x00\xE9\x27\x05\x00\x33\xD2\xAF"
    "\x24\x00\x00\x00",
    164};

// An image-data chunk of no bytes, with its checksum.
const std::string emptyDataChunk("\x00\x00\x00\x00IDAT\x35\xAF\x06\x1E", 12);

TEST(PictureCodec, EmptyImageDataBeforeAnyDataIsRefusedByOurOwnCheck) {
    std::string png = pngBytes(gradientPicture(13, 9));
    // A chunk starts 4 bytes before its type, with its length; the next chunk follows 12 + length
    // bytes later (length, type, checksum), with the length read from its low two bytes only, so
    // the first data chunk is taken to be under 64 KiB.
    std::size_t data = png.find("IDAT") - 4;
    std::size_t afterData = data + 12 + (static_cast<unsigned char>(png[data + 2]) << 8 |
                                         static_cast<unsigned char>(png[data + 3]));
    std::string emptyFirst = png, emptyAfter = png;
    emptyFirst.insert(data, emptyDataChunk);
    // The empty chunk is accepted after real data but refused before it, by both the header read
    // and the decode.
    emptyAfter.insert(afterData, emptyDataChunk);
    struct row {
        std::string name;
        std::string bytes;
        bool readable;
    } rows[] = {
        {"found by the fuzzer", std::string(emptyFirstDataPNG), false},
        {"empty chunk before the data", emptyFirst, false},
        {"empty chunk after the data", emptyAfter, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto header = readPictureHeader(r.bytes);
        auto pic = decodePicture(r.bytes);
        EXPECT_EQ(header.ok(), r.readable);
        EXPECT_EQ(pic.ok(), r.readable);
        if (!r.readable) {
            EXPECT_EQ(header.message(), unreadablePictureMessage);
            EXPECT_EQ(pic.message(), unreadablePictureMessage);
        }
    }
}

TEST(PictureCodec, JpegQualityTradesSizeForFidelity) {
    rgbaImage pic = gradientPicture(64, 48);
    auto low = encodeJPEG(pic, 10);
    auto high = encodeJPEG(pic, 95);
    ASSERT_TRUE(low.ok());
    ASSERT_TRUE(high.ok());
    // Lower quality must give fewer bytes; the round trip at 95 must stay within 12 on every byte,
    // alpha included.
    EXPECT_LT(low->size(), high->size());
    auto back = decodeJPEG(*high);
    ASSERT_TRUE(back.ok()) << back.message();
    ASSERT_EQ(back->width, 64);
    ASSERT_EQ(back->height, 48);
    int worst = 0;
    for (std::size_t i = 0; i < pic.pix.size(); ++i) worst = std::max(worst, std::abs(pic.pix[i] - back->pix[i]));
    EXPECT_LE(worst, 12);
}

TEST(PictureCodec, EmptyPicturesAreNotEncoded) {
    EXPECT_FALSE(encodeJPEG(rgbaImage(), 90).ok());
    rgbaImage inconsistent(4, 4);
    // Ten bytes where a 4 × 4 picture needs 64, so the buffer disagrees with the stated size.
    inconsistent.pix.resize(10);
    EXPECT_FALSE(encodeJPEG(inconsistent, 90).ok());
}

// Whatever happens to the bytes, a decoder answers a picture of consistent size or
// the refusal; it never crashes (run this under the address sanitizer too).
void expectSafe(std::string_view bytes, const std::string& what) {
    auto header = readPictureHeader(bytes);
    if (!header.ok()) {
        EXPECT_EQ(header.message(), unreadablePictureMessage) << what;
    }
    // A refused header does not stop the decode attempt, so both readers meet the same bytes.
    auto pic = decodePicture(bytes);
    if (pic.ok()) {
        EXPECT_GE(pic->width, 1) << what;
        EXPECT_GE(pic->height, 1) << what;
        // Four bytes per pixel, no more and no fewer, whatever the damage.
        EXPECT_EQ(pic->pix.size(), static_cast<std::size_t>(pic->width) * pic->height * 4) << what;
    } else {
        EXPECT_EQ(pic.message(), unreadablePictureMessage) << what;
    }
}

std::vector<std::pair<std::string, std::string>> damageSamples() {
    const std::array<std::uint32_t, 4> palette{0x102030, 0xA0B0C0, 0xFFFF00, 0x00FFFF};
    // 84 indices cycling through 0 to 3 fill a 12 × 7 frame; the GIF holds it twice.
    std::vector<std::uint8_t> frame(12 * 7);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i % 4);
    return {
        {"jpeg", jpegBytes(gradientPicture(24, 17), 80)},
        {"png", pngBytes(gradientPicture(13, 9))},
        {"gif", gifBytes(12, 7, palette, {frame, frame})},
        {"webp lossless", losslessWebP()},
        {"webp lossy", lossyWebP()},
    };
}

TEST(PictureCodec, TruncatedFilesAreRefusedOrDecodedSafely) {
    for (const auto& [name, bytes] : damageSamples()) {
        // Without a WebP decoder the whole sample would fail the assertion below, so those samples
        // are skipped.
        if (name.starts_with("webp") && !platformDecodesWebP()) continue;
        ASSERT_TRUE(decodePicture(bytes).ok()) << name;
        // Every prefix, from 0 bytes to one short of the whole file.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            expectSafe(std::string_view(bytes).substr(0, n), name + " cut at " + std::to_string(n));
        // The GIF reader fills a truncated frame in, as browsers do; the others refuse.
        if (name != "gif") {
            auto cut = decodePicture(std::string_view(bytes).substr(0, bytes.size() / 3));
            EXPECT_FALSE(cut.ok()) << name << " cut to a third";
        }
    }
}

TEST(PictureCodec, DamagedFilesAreRefusedOrDecodedSafely) {
    // A fixed seed gives the same damaged bytes on every run, so a failure can be reproduced.
    std::mt19937 gen(20240611);
    for (const auto& [name, bytes] : damageSamples()) {
        std::uniform_int_distribution<std::size_t> place(0, bytes.size() - 1);
        std::uniform_int_distribution<int> value(0, 255), flips(1, 6);
        for (int round = 0; round < 250; ++round) {
            std::string damaged = bytes;
            // One to six bytes per round, each at a random position set to a random value, for 250
            // rounds per sample.
            for (int k = flips(gen); k > 0; --k) damaged[place(gen)] = static_cast<char>(value(gen));
            expectSafe(damaged, name + " damage round " + std::to_string(round));
        }
        // Whole runs of bytes overwritten, as when a file is only partly copied.
        for (std::size_t at = 0; at < bytes.size(); at += 7) {
            std::string zeroed = bytes;
            // 16-byte runs starting every 7 bytes, so successive runs overlap; the min keeps the
            // last runs inside the file.
            for (std::size_t i = at; i < std::min(bytes.size(), at + 16); ++i) zeroed[i] = '\0';
            expectSafe(zeroed, name + " zeroed at " + std::to_string(at));
        }
    }
}

}  // namespace picture_codec_test
}  // namespace kalmeo
