#pragma once
// Once a day the product web site is asked for its latest version; the answer is
// kept in "mise-a-jour.json", announced once by a notification and shown in the panel.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/config_dir.hpp"
#include "base/time.hpp"
#include "update/site.hpp"

namespace kalmeo {

struct updateState {
    instant Checked;  // the time given to the call that made the last successful check
    std::string Latest;     // the latest version the site reported, exactly as received
    std::string Announced;  // the version already announced by a notification
    bool operator==(const updateState&) const = default;
};

struct updateInfo {
    std::string Version;
    std::string Page;
};

struct updateAnnouncement {
    std::string Title;
    std::string Text;
};

inline constexpr auto updateCheckLimit = std::chrono::seconds(15);
inline constexpr auto updateCheckEvery = std::chrono::hours(24);

std::filesystem::path updatePath(const std::filesystem::path& dir = configDir());

// RFC 3339 with the fraction of a second and the local zone's offset; the unset
// instant is written as "0001-01-01T00:00:00Z".
std::string rfc3339(instant t);
std::optional<instant> parseRfc3339(std::string_view text);

std::string updateStateText(const updateState& s);
// Nothing when the text is not a JSON object of the expected types.
std::optional<updateState> decodeUpdateState(std::string_view text);

// The latest version named by the site's version file, as received; nothing on a
// network error, a time-out, another status than 200, bad JSON or a text that is
// not a version.
std::optional<std::string> fetchLatestVersion(const std::string& site = productSite(),
                                              duration limit = updateCheckLimit);
// The version named by the text of the site's version file, as received; nothing
// for bad JSON or a text that is not a version.
std::optional<std::string> versionFromDocument(std::string_view body);

class updateStore {
public:
    using fetcher = std::function<std::optional<std::string>()>;

    // An empty fetcher asks the site with fetchLatestVersion.
    explicit updateStore(std::filesystem::path file = updatePath(), fetcher fetch = {},
                         std::string site = productSite());

    // The stored state; the zero state when the file is missing or does not decode.
    updateState state() const;
    // Saves the state; write errors are ignored.
    void setState(const updateState& s);
    // Whether a check is asking the site now.
    bool checking() const;

    // Asks the site when at least a day has passed since the last successful check,
    // or the clock was set back; a check already running makes this do nothing.
    // The network is used without holding the store's lock. enabled, in this and the
    // readers below, is false when the user turned checks off or the program runs as a
    // packaged app, which its store updates: then nothing happens and nothing is newer.
    void checkIfDue(instant now, bool enabled);
    // A running check stops waiting for the network at once and changes nothing;
    // its request ends alone. Quitting never waits for the site.
    void abandonCheck();
    // The newer version for the panel, if any.
    std::optional<updateInfo> available(bool enabled);
    // The notification of a newer version not announced yet; marks it announced.
    std::optional<updateAnnouncement> announcement(bool enabled);

private:
    // Both run under mu_.
    updateState read() const;
    void write(const updateState& s) const;

    // One request to the site, shared with its worker.
    struct pendingFetch {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
        bool abandoned = false;
        std::optional<std::string> latest;
    };

    mutable std::mutex mu_;  // guards the file, busy_ and pending_
    bool busy_ = false;      // a check is running
    std::shared_ptr<pendingFetch> pending_;
    std::filesystem::path file_;
    fetcher fetch_;
    std::string site_;
};

// The one store of the process, on the user's data directory.
updateStore& updates();

}  // namespace kalmeo
