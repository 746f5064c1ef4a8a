/*
 * Takes the data directory from XDG_CONFIG_HOME, else from HOME's .config, else a relative
 * "Kalmeo" in the working directory; an empty variable counts as unset.
 */
#include "base/config_dir.hpp"

#include <cstdlib>

#include "base/text.hpp"

namespace kalmeo {

std::filesystem::path configDir() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return pathFromUtf8(xdg) / "Kalmeo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return pathFromUtf8(home) / ".config" / "Kalmeo";
    return std::filesystem::path(".") / "Kalmeo";
}

}  // namespace kalmeo
