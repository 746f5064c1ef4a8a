#pragma once
// Files compiled into the executable (the assets tree and the built-in content
// tables), read by their path such as "assets/poses/joie.png".
#include <optional>
#include <string_view>
#include <vector>

namespace kalmeo {

namespace detail {
struct embeddedFile {
    const char* path;
    const unsigned char* begin;
    const unsigned char* end;
};
extern const embeddedFile embeddedFiles[];  // ends with a row of null pointers
}  // namespace detail

// The bytes of an embedded file, or nothing when no file has that path.
std::optional<std::string_view> embedded(std::string_view path);
// Paths of the embedded files under a folder prefix ("assets/poses/"), sorted.
std::vector<std::string_view> embeddedUnder(std::string_view prefix);

}  // namespace kalmeo
