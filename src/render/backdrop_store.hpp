#pragma once
// The user's own backdrop pictures in the folder "fonds" of the data directory:
// each one as "<id>.jpg" (shown in breaks) and "<id>-mini.jpg" (its thumbnail).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config_dir.hpp"
#include "base/result.hpp"
#include "render/backdrop.hpp"
#include "render/image.hpp"
#include "render/picture_resize.hpp"

namespace kalmeo {

inline constexpr std::size_t maxBackdrops = 60;
inline constexpr int backdropLongest = 2560;
inline constexpr int backdropQuality = 90;
inline constexpr int thumbnailLongest = 360;
inline constexpr int thumbnailQuality = 82;

inline constexpr std::string_view tooManyBackdropsMessage =
    "assez d'images pour l'instant : supprimes-en avant d'en ajouter";
inline constexpr std::string_view pictureTooLargeMessage = "image trop grande";
// The answer for an id that names no stored backdrop.
inline constexpr std::string_view backdropNotFoundMessage = "ce fichier n'existe pas";

// 16 lower-case hexadecimal digits.
bool isBackdropID(std::string_view id);

std::filesystem::path backdropDir(const std::filesystem::path& dataDir = configDir());
std::filesystem::path backdropPath(std::string_view id, const std::filesystem::path& dataDir = configDir());
std::filesystem::path backdropMiniPath(std::string_view id, const std::filesystem::path& dataDir = configDir());

// Ids of the stored backdrops, oldest first; empty when the folder is missing.
std::vector<std::string> listBackdrops(const std::filesystem::path& dataDir = configDir());

// Stores an uploaded picture (JPEG, PNG, GIF or WebP) and its thumbnail; the new id.
result<std::string> saveBackdrop(std::string_view data, const std::filesystem::path& dataDir = configDir());
// The same under a chosen id (saveBackdrop draws a new random one).
result<std::string> saveBackdropAs(std::string_view data, std::string_view id,
                                   const std::filesystem::path& dataDir = configDir());

// A copy reduced so that its longer side is at most longest, or nothing when the
// picture already fits (it is never enlarged).
std::optional<rgbaImage> fit(const rgbaImage& pic, int longest, resampler filter);

// Encodes in memory, then writes "<path>.tmp" and renames it over path; an encoding
// error leaves the disk untouched.
result<void> writeJPEG(const std::filesystem::path& path, const rgbaImage& pic, int quality);

// Removes a backdrop and its thumbnail; ids that are not backdrop ids touch nothing.
result<void> deleteBackdrop(std::string_view id, const std::filesystem::path& dataDir = configDir());

// The backdrop for a new break, never last while another one exists; none when no
// stored picture decodes.
std::optional<backdropSource> pickBackdrop(std::string_view last, const std::filesystem::path& dataDir = configDir());

}  // namespace kalmeo
