#pragma once
// The built-in landscape backdrop: a night and a day picture of one place. A break
// shows one or the other, so each is decoded only when a break first shows it.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "render/backdrop.hpp"

namespace kalmeo {

inline constexpr std::string_view builtinBackdropID = "paysage";
inline constexpr std::string_view builtinNightAsset = "assets/fond/nuit.jpg";
inline constexpr std::string_view builtinDayAsset = "assets/fond/jour.jpg";

class builtinLandscape {
public:
    // The two JPEG files, either of which may be missing; nothing is decoded yet.
    builtinLandscape(std::optional<std::string_view> nightJPEG, std::optional<std::string_view> dayJPEG);

    // Whether both files are there (they may still fail to decode).
    bool present() const;

    // The backdrop with at least the pictures asked for, decoded on first use and
    // kept; null when one of them is missing or does not decode. A picture not
    // asked for and not decoded yet is absent from the source.
    std::shared_ptr<const backdropSource> showing(bool night, bool day);

    // Bytes held by the decoded pictures.
    std::size_t bytes() const;

private:
    struct picture {
        std::optional<std::string_view> jpeg;
        std::shared_ptr<const rgbaImage> decoded;
        bool failed = false;  // missing or damaged: never tried again
        bool ready();         // decodes on first call; false when it cannot
    };
    mutable std::mutex lock_;
    picture night_, day_;
    std::shared_ptr<const backdropSource> source_;  // what was decoded so far
};

// The landscape made of the embedded pictures, shared by every painter; see
// builtinLandscape::showing.
std::shared_ptr<const backdropSource> builtinBackdrop(bool night, bool day);
// Whether the embedded pictures are there.
bool builtinBackdropPresent();
// Drops the decoded built-in pictures; painters hold them only while they paint.
void releaseBuiltinBackdrop();
// Bytes held by the decoded built-in pictures.
std::size_t builtinBackdropBytes();

}  // namespace kalmeo
