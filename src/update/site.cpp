/*
 * Builds the site's addresses from the build-time base, dropping every trailing slash first: "x//"
 * becomes "x", so each appended path starts with a single slash.
 */
#include "update/site.hpp"

#ifndef KALMEO_SITE_URL
#error "KALMEO_SITE_URL must be defined by the build"
#endif

namespace kalmeo {

std::string productSite() {
    std::string base = KALMEO_SITE_URL;
    while (base.ends_with('/')) base.pop_back();
    return base;
}

std::string downloadPage(const std::string& site) { return site + "/#telecharger"; }

std::string versionFileUrl(const std::string& site) { return site + "/telecharger/version.json"; }

}  // namespace kalmeo
