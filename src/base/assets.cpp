/*
 * Looks up files compiled into the executable by walking the embedded table up to its null-path
 * row, either for one exact path or for every path that starts with a prefix.
 */
#include "base/assets.hpp"

namespace kalmeo {

std::optional<std::string_view> embedded(std::string_view path) {
    // The first matching row wins, so a later row with the same path is never returned.
    for (const auto* f = detail::embeddedFiles; f->path; ++f)
        if (path == f->path)
            return std::string_view(reinterpret_cast<const char*>(f->begin),
                                    static_cast<std::size_t>(f->end - f->begin));
    return std::nullopt;
}

std::vector<std::string_view> embeddedUnder(std::string_view prefix) {
    std::vector<std::string_view> out;
    // Paths come out in table order.
    for (const auto* f = detail::embeddedFiles; f->path; ++f)
        if (std::string_view(f->path).starts_with(prefix)) out.emplace_back(f->path);
    return out;
}

}  // namespace kalmeo
