#pragma once
// Photo backdrops of the break screen: the built-in landscape (a day and a night
// picture) or one of the user's pictures, scaled to cover the screen, blended
// between night and day and darkened most round the central content column.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "render/image.hpp"

namespace kalmeo {

struct backdropSource {
    std::string id;
    std::shared_ptr<const rgbaImage> night;  // may be absent: a darkened blue copy of day is used
    std::shared_ptr<const rgbaImage> day;
};

// Whether paint would find a picture to show for source (null: the built-in one).
bool backdropAvailable(const backdropSource* source);

// The picture scaled (bilinear) to cover a w × h screen, cropped equally on both
// sides of the direction that does not fit; w × h × 4 bytes, blue first when bgr.
std::vector<std::uint8_t> coverScale(const rgbaImage& pic, int w, int h, bool bgr);

// One painter's backdrop: the pictures scaled to cover the screen, kept until the
// screen size, channel order or backdrop changes. A picture is scaled only once a
// day factor shows it. Each paint composes what it is asked for from them: the
// kept pixels cost no more memory than the scaled pictures themselves, and a frame
// that changed its day factor or column costs one pass over the screen.
struct backdropCache {
    int w = 0;
    int h = 0;
    bool bgr = false;
    std::string srcID;
    bool darkNight = false;           // no night picture: the night is the day picture darkened
    bool dayReady = false;            // day holds the scaled day picture
    bool nightReady = false;          // night holds the scaled night picture
    std::vector<std::uint8_t> night;  // w × h × 4 each
    std::vector<std::uint8_t> day;

    // Paints the backdrop into dst (rows of stride bytes); a null source means the
    // built-in one. False, with nothing touched, when there is nothing to show.
    // Only the pixels inside area are written, cut where dst ends: night and day
    // blended by the day factor and darkened round the column [left, right].
    bool paint(const backdropSource* source, std::span<std::uint8_t> dst, int stride, int width, int height,
               bool bgrOrder, float dayFactor, float left, float right, pixelBox area = allPixels);
};

// Number of day-factor steps kept apart by the cache.
inline constexpr int backdropKeySteps = 120;

}  // namespace kalmeo
