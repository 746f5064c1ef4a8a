/*
 * Manages the user's backdrop pictures on disk: listing, storing an upload as a reduced picture
 * plus a thumbnail, deleting, and drawing one at random for a break. listBackdrops is the single
 * view of what is stored; saving, the count limit and picking all go through it, so only files
 * named "<16 hex digits>.jpg" count. Saving checks size cheaply first, decodes, reduces, then
 * writes under a folder lock so that the limit holds across processes.
 */
#include "render/backdrop_store.hpp"

#include <algorithm>
#include <system_error>

#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "base/random.hpp"
#include "base/text.hpp"
#include "render/picture_codec.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view pictureSuffix = ".jpg";
constexpr std::string_view miniSuffix = "-mini.jpg";

error notFound() { return error{std::string(backdropNotFoundMessage)}; }

}  // namespace

// Thumbnail names fail this test, because of the dash and their length, so listBackdrops never
// counts them as pictures.
bool isBackdropID(std::string_view id) {
    return id.size() == 16 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

fs::path backdropDir(const fs::path& dataDir) { return dataDir / "fonds"; }

fs::path backdropPath(std::string_view id, const fs::path& dataDir) {
    return backdropDir(dataDir) / pathFromUtf8(std::string(id) + std::string(pictureSuffix));
}

fs::path backdropMiniPath(std::string_view id, const fs::path& dataDir) {
    return backdropDir(dataDir) / pathFromUtf8(std::string(id) + std::string(miniSuffix));
}

std::vector<std::string> listBackdrops(const fs::path& dataDir) {
    struct entry {
        std::string id;
        fs::file_time_type modified;
    };
    std::vector<entry> found;
    std::error_code ec;
    fs::directory_iterator it(backdropDir(dataDir), ec);
    if (ec) return {};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = pathToUtf8(it->path().filename());
        // The name must be longer than ".jpg", so a bare ".jpg" gives no empty id.
        if (name.size() <= pictureSuffix.size() || !name.ends_with(pictureSuffix)) continue;
        std::string id = name.substr(0, name.size() - pictureSuffix.size());
        if (!isBackdropID(id)) continue;
        std::error_code typeError;
        // Entries whose type or time cannot be read are skipped, not reported: the list shows only
        // what can be trusted to exist.
        if (!it->is_regular_file(typeError)) continue;
        std::error_code timeError;
        fs::file_time_type modified = it->last_write_time(timeError);
        if (timeError) continue;
        found.push_back({std::move(id), modified});
    }
    // Oldest first by last write time; a picture rewritten under the same id moves to the end.
    std::sort(found.begin(), found.end(), [](const entry& a, const entry& b) { return a.modified < b.modified; });
    std::vector<std::string> ids;
    ids.reserve(found.size());
    for (auto& e : found) ids.push_back(std::move(e.id));
    return ids;
}

std::optional<rgbaImage> fit(const rgbaImage& pic, int longest, resampler filter) {
    if (pic.width < 1 || pic.height < 1) return std::nullopt;
    // Scale from the longer side: a 5120 × 2880 picture with longest 2560 gives s = 0.5 and a 2560
    // × 1440 copy.
    double s = static_cast<double>(longest) / std::max(pic.width, pic.height);
    if (s >= 1) return std::nullopt;
    int w = std::max(1, static_cast<int>(pic.width * s));
    // Each side is at least 1, so a 10000 × 3 strip fitted to 360 gives 360 × 1 rather than a zero
    // height.
    int h = std::max(1, static_cast<int>(pic.height * s));
    return resizePicture(pic, w, h, filter);
}

result<void> writeJPEG(const fs::path& path, const rgbaImage& pic, int quality) {
    auto bytes = encodeJPEG(pic, quality);
    if (!bytes) return error{bytes.message()};
    return saveFileAtomic(path, *bytes);
}

result<std::string> saveBackdrop(std::string_view data, const fs::path& dataDir) {
    return saveBackdropAs(data, hexId(8), dataDir);
}

result<std::string> saveBackdropAs(std::string_view data, std::string_view id, const fs::path& dataDir) {
    if (!isBackdropID(id)) return error{"identifiant d'image invalide"};
    // An early check before any decoding, so a full folder refuses an upload cheaply; it is
    // repeated under the lock.
    if (listBackdrops(dataDir).size() >= maxBackdrops) return error{std::string(tooManyBackdropsMessage)};

    auto size = readPictureHeader(data);
    if (!size) return error{std::string(unreadablePictureMessage)};
    // Only the header is read here, so an oversized picture is refused before its pixels are
    // allocated; the product is taken in 64 bits so that large sides cannot overflow.
    if (size->width < 1 || size->height < 1 ||
        static_cast<std::int64_t>(size->width) * size->height > maxPicturePixels)
        return error{std::string(pictureTooLargeMessage)};

    auto pic = decodePicture(data);
    if (!pic) return error{std::string(unreadablePictureMessage)};

    auto reducedLarge = fit(*pic, backdropLongest, resampler::catmullRom);
    const rgbaImage& large = reducedLarge ? *reducedLarge : *pic;
    auto reducedThumb = fit(*pic, thumbnailLongest, resampler::bilinear);
    const rgbaImage& thumb = reducedThumb ? *reducedThumb : *pic;
    // A picture that already fits is stored as decoded; an empty result from either reduction is
    // refused.
    if (large.pix.empty() || thumb.pix.empty()) return error{"réduction de l'image impossible"};

    // The count and the store under one lock that the servers of other processes
    // on this folder take too: two uploads at once cannot both take the last place.
    fileLock lock(backdropDir(dataDir));
    if (!lock.held()) return fileBusyError(backdropDir(dataDir));
    if (listBackdrops(dataDir).size() >= maxBackdrops) return error{std::string(tooManyBackdropsMessage)};

    std::error_code ec;
    fs::create_directories(backdropDir(dataDir), ec);
    if (ec) return error{"création du dossier " + pathToUtf8(backdropDir(dataDir)) + " : " + ec.message()};

    fs::path miniPath = backdropMiniPath(id, dataDir);
    // The thumbnail is written first, so whenever "<id>.jpg" exists and is counted, its thumbnail
    // is already there.
    if (auto r = writeJPEG(miniPath, thumb, thumbnailQuality); !r) return error{r.message()};
    if (auto r = writeJPEG(backdropPath(id, dataDir), large, backdropQuality); !r) {
        fs::remove(miniPath, ec);  // no thumbnail without its picture
        return error{r.message()};
    }
    return std::string(id);
}

result<void> deleteBackdrop(std::string_view id, const fs::path& dataDir) {
    if (!isBackdropID(id)) return notFound();
    std::error_code ec;
    // The thumbnail goes first; its error code is overwritten by the next removal, so only the
    // picture's removal decides the answer.
    fs::remove(backdropMiniPath(id, dataDir), ec);
    bool removed = fs::remove(backdropPath(id, dataDir), ec);
    if (ec) return error{"suppression impossible : " + ec.message()};
    if (!removed) return notFound();
    return {};
}

std::optional<backdropSource> pickBackdrop(std::string_view last, const fs::path& dataDir) {
    std::vector<std::string> candidates = listBackdrops(dataDir);
    // The last picture is left out only when another remains, so a single stored picture is shown
    // in every break.
    if (candidates.size() >= 2) {
        auto same = std::find(candidates.begin(), candidates.end(), last);
        if (same != candidates.end()) candidates.erase(same);
    }
    shuffleInPlace(candidates);
    for (const std::string& id : candidates) {
        fileContent file = readFile(backdropPath(id, dataDir));
        if (file.status != readStatus::ok) continue;
        auto pic = decodeJPEG(file.bytes);
        // A picture that cannot be read or decoded is passed over in favour of the next shuffled
        // one.
        if (!pic) continue;
        // No night picture: paint makes the night from the day picture darkened.
        return backdropSource{id, nullptr, std::make_shared<const rgbaImage>(std::move(*pic))};
    }
    return std::nullopt;
}

}  // namespace kalmeo
