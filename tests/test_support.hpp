#pragma once
// Shared helpers for tests: a chosen time zone, a chosen detected country and a
// scratch directory, each undone when the test ends.
#include <filesystem>
#include <string>

#include "base/random.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "content/countries.hpp"

namespace kalmeo::testing {

class zoneOverride {
public:
    explicit zoneOverride(int offsetSeconds) { setLocalZone(fixedZone(offsetSeconds)); }
    explicit zoneOverride(std::shared_ptr<const timeZone> zone) { setLocalZone(std::move(zone)); }
    ~zoneOverride() { setLocalZone(nullptr); }
};

class detectedCountryOverride {
public:
    explicit detectedCountryOverride(std::string code) {
        setCountryDetector([code] { return code; });
    }
    ~detectedCountryOverride() { setCountryDetector(nullptr); }
};

// A fresh directory under the system's temporary folder, removed afterwards.
// The name holds accented letters and a space, as a Windows user name may.
class scratchDir {
public:
    scratchDir() {
        path_ = std::filesystem::temp_directory_path() / pathFromUtf8("kalmeo essai é-" + hexId(6));
        std::filesystem::create_directories(path_);
    }
    ~scratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Makes the file at p one that exists but cannot be read (a link to itself);
// false where symbolic links cannot be made.
inline bool makeUnreadable(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_symlink(p.filename(), p, ec);
    return !ec;
}

}  // namespace kalmeo::testing
