#include "render/picture_codec.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace kalmeo {
namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

error unreadable() { return error{std::string(unreadablePictureMessage)}; }

bool sizeAllowed(std::int64_t w, std::int64_t h) { return w >= 1 && h >= 1 && w * h <= maxPicturePixels; }

// stb_image takes an int length.
bool lengthFitsInt(std::string_view bytes) { return bytes.size() <= static_cast<std::size_t>(INT_MAX); }

const stbi_uc* bytesOf(std::string_view bytes) { return reinterpret_cast<const stbi_uc*>(bytes.data()); }

unsigned be16(std::string_view b, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1]);
}

std::uint32_t be32(std::string_view b, std::size_t at) { return std::uint32_t(be16(b, at)) << 16 | be16(b, at + 2); }

// The JPEG reader of stb_image trusts two things a damaged file can break: the
// symbol counts of a Huffman table (more than 256 overrun its tables) and that a
// scan only uses tables defined before it (others are uninitialised memory). This
// walks the file the way that reader does and refuses either fault. Where the walk
// cannot tell what the reader does, it keeps looking (a damaged file may then be
// refused that the reader would have given up on anyway); where the reader surely
// stops, so does the walk.
class jpegTableCheck {
public:
    explicit jpegTableCheck(std::string_view b) : b_(b) {}

    bool safe() {
        if (marker() != 0xD8) return true;  // no start of image: nothing is read
        int m = marker();
        while (!(m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            if (!segment(m)) return !unsafe_;
            m = marker();
            while (m == none) {
                if (at_ >= b_.size()) return true;
                m = marker();
            }
        }
        progressive_ = m == 0xC2;
        if (!frameHeader()) return true;
        m = marker();
        while (m != 0xD9) {
            if (m == 0xDA) {
                if (!scanHeader()) return !unsafe_;
                m = afterEntropyData();
                if (m == none) return true;
                continue;
            }
            if (m == 0xDC) {
                if (get16() != 4) return true;
                get16();
            } else if (!segment(m)) {
                return !unsafe_;
            }
            m = marker();
        }
        return true;
    }

private:
    static constexpr int none = 0xFF;

    int get8() { return at_ < b_.size() ? static_cast<unsigned char>(b_[at_++]) : 0; }
    int get16() {
        int hi = get8();
        return hi << 8 | get8();
    }
    void skip(long n) { at_ = n <= 0 ? at_ : std::min(b_.size(), at_ + static_cast<std::size_t>(n)); }

    int marker() {
        int x = get8();
        if (x != 0xFF) return none;
        while (x == 0xFF) {
            if (at_ >= b_.size()) return 0;
            x = get8();
        }
        return x;
    }

    // False when the reader stops here (unsafe_ tells whether it would overrun first).
    bool segment(int m) {
        if (m == 0xDD) {
            if (get16() != 4) return false;
            get16();
            return true;
        }
        if (m == 0xDB) {
            long left = get16() - 2;
            while (left > 0) {
                int q = get8(), precision = q >> 4;
                if (precision > 1 || (q & 15) > 3) return false;
                skip(precision ? 128 : 64);
                left -= precision ? 129 : 65;
            }
            return left == 0;
        }
        if (m == 0xC4) {
            long left = get16() - 2;
            while (left > 0) {
                int q = get8();
                if ((q >> 4) > 1 || (q & 15) > 3) return false;
                int symbols = 0;
                for (int i = 0; i < 16; ++i) symbols += get8();
                if (symbols > 256) {
                    unsafe_ = true;
                    return false;
                }
                skip(symbols);
                left -= 17 + symbols;
                ((q >> 4) ? acDefined_ : dcDefined_)[q & 15] = true;
            }
            return left == 0;
        }
        if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
            long length = get16();
            if (length < 2) return false;
            skip(length - 2);
            return true;
        }
        return false;  // any other marker is refused by the reader
    }

    bool frameHeader() {
        long length = get16();
        std::size_t start = at_;
        get8();
        get16();
        get16();
        int components = get8();
        if (length != 8 + 3 * components) return false;
        at_ = start;
        skip(length - 2);
        return true;
    }

    // False when the reader stops here; unsafe_ is set when the scan would decode
    // with a table that was never defined.
    bool scanHeader() {
        long length = get16();
        int components = get8();
        if (components < 1 || components > 4 || length != 6 + 2 * components) return false;
        int tables[4];
        for (int i = 0; i < components; ++i) {
            get8();
            tables[i] = get8();
            if ((tables[i] >> 4) > 3 || (tables[i] & 15) > 3) return false;
        }
        int spectralStart = get8();
        get8();
        int approximationHigh = get8() >> 4;
        // A progressive scan of DC coefficients needs DC tables (refinements none),
        // one of AC coefficients AC tables; a sequential scan needs both.
        bool needDC = !progressive_ || (spectralStart == 0 && approximationHigh == 0);
        bool needAC = !progressive_ || spectralStart != 0;
        for (int i = 0; i < components; ++i)
            if ((needDC && !dcDefined_[tables[i] >> 4]) || (needAC && !acDefined_[tables[i] & 15])) {
                unsafe_ = true;
                return false;
            }
        return true;
    }

    // The marker that ends the coded data: restart markers and stuffed zeros belong
    // to the data.
    int afterEntropyData() {
        while (at_ < b_.size()) {
            if (get8() != 0xFF) continue;
            int x = 0xFF;
            while (x == 0xFF && at_ < b_.size()) x = get8();
            if (x == 0xFF) return none;
            if (x == 0 || (x >= 0xD0 && x <= 0xD7)) continue;
            return x;
        }
        return none;
    }

    std::string_view b_;
    std::size_t at_ = 0;
    bool unsafe_ = false;
    bool progressive_ = false;
    bool dcDefined_[4] = {false, false, false, false};
    bool acDefined_[4] = {false, false, false, false};
};

// Walks a GIF's blocks to its first image: stb_image gives a picture of the
// background colour for a file whose first image has no data at all, which would
// be kept as a blank backdrop. A frame whose data is cut short is still read (the
// decoder fills it in, as browsers do).
bool gifHasImageData(std::string_view b) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(b[at]); };
    auto colourTable = [](unsigned flags) -> std::size_t { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; };
    if (b.size() < 13) return false;
    std::size_t at = 13 + colourTable(byte(10));
    while (at < b.size()) {
        if (byte(at) == 0x21) {  // an extension: label, then sub-blocks up to an empty one
            at += 2;
            while (at < b.size()) {
                std::size_t n = byte(at);
                at += 1 + n;
                if (n == 0) break;
            }
        } else if (byte(at) == 0x2C) {  // an image: descriptor, colour table, code size, data
            if (at + 10 > b.size()) return false;
            at += 10 + colourTable(byte(at + 9));
            at += 1;
            return at + 1 < b.size() && byte(at) > 0;
        } else {
            return false;  // the trailer or stray bytes before any image
        }
    }
    return false;
}

// Walks a PNG's chunks the way stb_image does: an empty image-data chunk before
// any data makes it copy zero bytes into a buffer it has not allocated yet (a null
// pointer, undefined behaviour). Such a file holds no picture to lose.
bool pngDataChunksSafe(std::string_view b) {
    bool dataSeen = false;
    std::size_t at = 8;
    while (at + 8 <= b.size()) {
        std::uint32_t length = be32(b, at);
        std::string_view type = b.substr(at + 4, 4);
        if (type == "IDAT") {
            if (length == 0 && !dataSeen) return false;
            dataSeen = true;
        }
        if (type == "IEND" || length > b.size() - at - 8) return true;  // the reader stops here
        at += 12 + static_cast<std::size_t>(length);
    }
    return true;
}

bool stbCanRead(std::string_view bytes) {
    switch (pictureFormatOf(bytes)) {
    case pictureFormat::jpeg:
        return jpegTableCheck(bytes).safe();
    case pictureFormat::png:
        return pngDataChunksSafe(bytes);
    case pictureFormat::gif:
        return gifHasImageData(bytes);
    default:
        return true;
    }
}

result<pictureSize> stbHeader(std::string_view bytes) {
    if (!lengthFitsInt(bytes) || !stbCanRead(bytes)) return unreadable();
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytesOf(bytes), static_cast<int>(bytes.size()), &w, &h, &n)) return unreadable();
    return pictureSize{w, h};
}

result<rgbaImage> stbDecode(std::string_view bytes) {
    auto header = stbHeader(bytes);
    if (!header) return error{header.message()};
    if (!sizeAllowed(header->width, header->height)) return unreadable();
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytesOf(bytes), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) return unreadable();
    // The frame must be the size its header announced (a GIF frame is composed onto
    // its logical screen, so this holds for the first frame too).
    if (w != header->width || h != header->height) {
        stbi_image_free(data);
        return unreadable();
    }
    rgbaImage pic;
    pic.width = w;
    pic.height = h;
    pic.pix.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return pic;
}

// The sizes are read here rather than by stb_image, which calls pictures of more
// than about a billion pixels unreadable where they are only too large.
result<pictureSize> pngHeader(std::string_view b) {
    if (b.size() < 24 || be32(b, 8) != 13 || b.substr(12, 4) != "IHDR" || !pngDataChunksSafe(b)) return unreadable();
    std::uint32_t w = be32(b, 16), h = be32(b, 20);
    if (w < 1 || h < 1 || w > INT_MAX || h > INT_MAX) return unreadable();
    return pictureSize{static_cast<int>(w), static_cast<int>(h)};
}

// Walks the markers up to the frame header.
result<pictureSize> jpegHeader(std::string_view b) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return unreadable();
        unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return unreadable();  // no frame before the image data
        std::size_t length = be16(b, at + 2);
        if (length < 2) return unreadable();
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8 || at + 9 > b.size()) return unreadable();
            int h = static_cast<int>(be16(b, at + 5)), w = static_cast<int>(be16(b, at + 7));
            if (w < 1 || h < 1) return unreadable();
            return pictureSize{w, h};
        }
        at += 2 + length;
    }
    return unreadable();
}

}  // namespace

pictureFormat pictureFormatOf(std::string_view bytes) {
    if (startsWith(bytes, "\xFF\xD8\xFF")) return pictureFormat::jpeg;
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) return pictureFormat::png;
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return pictureFormat::gif;
    if (bytes.size() >= 12 && startsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") return pictureFormat::webp;
    return pictureFormat::unknown;
}

result<pictureSize> readPictureHeader(std::string_view bytes) {
    switch (pictureFormatOf(bytes)) {
    case pictureFormat::jpeg:
        return jpegHeader(bytes);
    case pictureFormat::png:
        return pngHeader(bytes);
    case pictureFormat::gif:
        return stbHeader(bytes);
    case pictureFormat::webp:
        return readWebPHeader(bytes);
    case pictureFormat::unknown:
        break;
    }
    return unreadable();
}

result<rgbaImage> decodePicture(std::string_view bytes) {
    switch (pictureFormatOf(bytes)) {
    case pictureFormat::jpeg:
    case pictureFormat::png:
    case pictureFormat::gif:
        return stbDecode(bytes);
    case pictureFormat::webp: {
        auto header = readWebPHeader(bytes);
        if (!header) return error{header.message()};
        if (!sizeAllowed(header->width, header->height)) return unreadable();
        return decodeWebP(bytes);
    }
    case pictureFormat::unknown:
        break;
    }
    return unreadable();
}

result<rgbaImage> decodeJPEG(std::string_view bytes) {
    if (pictureFormatOf(bytes) != pictureFormat::jpeg) return unreadable();
    return stbDecode(bytes);
}

result<std::string> encodeJPEG(const rgbaImage& pic, int quality) {
    // JPEG stores each side in 16 bits.
    if (pic.width < 1 || pic.height < 1 || pic.width > 65535 || pic.height > 65535 ||
        pic.pix.size() != static_cast<std::size_t>(pic.width) * pic.height * 4)
        return error{"encodage JPEG impossible : image vide ou trop grande"};
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    std::string out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_jpg_to_func(append, &out, pic.width, pic.height, 4, pic.pix.data(), quality) || out.empty())
        return error{"encodage JPEG impossible"};
    return out;
}

}  // namespace kalmeo
