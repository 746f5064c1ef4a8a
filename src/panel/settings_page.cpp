/*
 * Serves the panel's HTML document from the embedded assets, looked up once and kept for the
 * process.
 */
#include "panel/settings_page.hpp"

#include "base/assets.hpp"

namespace kalmeo {

std::string_view settingsPage() {
    // A missing asset leaves an empty page rather than an error.
    static const std::string_view page = embedded(settingsPagePath).value_or("");
    return page;
}

}  // namespace kalmeo
