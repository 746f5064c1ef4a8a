/*
 * Finds the user's territory from the locale variables, tried in the order LC_ALL, LC_MESSAGES,
 * LANG. The first one that is set and non-empty decides alone, and anything but two letters after
 * its underscore gives the empty string.
 */
#include <cctype>
#include <cstdlib>
#include <string>

#include "content/countries.hpp"

namespace kalmeo {

// The territory of the locale, such as "SN" in fr_SN.UTF-8.
std::string detectCountryCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string locale(v);
        auto underscore = locale.find('_');
        // A set variable with no territory ends the search rather than falling through to the next
        // variable.
        if (underscore == std::string::npos) return "";
        auto end = locale.find_first_of(".@", underscore);
        std::string territory = locale.substr(underscore + 1, end == std::string::npos ? end : end - underscore - 1);
        if (territory.size() == 2 && std::isalpha(static_cast<unsigned char>(territory[0])) &&
            std::isalpha(static_cast<unsigned char>(territory[1])))
            return territory;
        return "";
    }
    return "";
}

}  // namespace kalmeo
