#pragma once
// The product web site, whose base address is chosen when the program is built
// (the CMake cache variable KALMEO_SITE_URL).
#include <string>

namespace kalmeo {

// The site's base address without a trailing slash, such as "https://kalmeo.app".
std::string productSite();
// The download page: the base address followed by "/#telecharger".
std::string downloadPage(const std::string& site = productSite());
// The file that names the latest published version.
std::string versionFileUrl(const std::string& site = productSite());

}  // namespace kalmeo
