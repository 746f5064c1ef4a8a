#pragma once
// The one JSON document the settings panel shows: configuration, switches, lists
// of categories, themes, countries and jobs, progress, installation and update.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json_text.hpp"
#include "base/time.hpp"
#include "content/cards.hpp"
#include "panel/install_system.hpp"
#include "panel/settings_host.hpp"
#include "scheduling/config.hpp"
#include "update/update_store.hpp"

namespace kalmeo {

struct countryInfo {
    std::string Code;
    std::string Name;
    int Questions = 0;  // questions of the country's content pack
};

struct installInfo {
    bool Installed = false;
    bool Exists = false;
    bool Desktop = false;
    std::string Location;
    bool Store = false;
    std::string Version;
};

// The configuration read and saved under the file's lock, which other processes on
// the same folder respect too; the error when the lock did not come in time.
result<Config> readConfigLocked(const std::filesystem::path& dataDir);
result<void> saveConfigLocked(const Config& c, const std::filesystem::path& dataDir);

// A number that changes with what the stored configuration holds, below 2^53 so
// that a page's script keeps it exact. A page sends back the revision its edits
// were made over; a save made over an older one would undo changes it never saw.
std::uint64_t configRevision(const Config& c);
struct storedConfig {
    Config config;
    std::uint64_t revision = 0;
};
result<storedConfig> readStoredConfig(const std::filesystem::path& dataDir);

enum class saveOutcome { saved, stale, failed };
struct configSave {
    saveOutcome outcome = saveOutcome::saved;
    std::string message;  // the error's text when failed
};
// Saves under the file's lock, unless a revision is given and the stored
// configuration no longer has it.
configSave saveConfigOver(const Config& c, const std::filesystem::path& dataDir,
                          std::optional<std::uint64_t> revision);

// Every country by name, with the size of its question pack.
std::vector<countryInfo> countryInfos();
// One row per quiz theme with the number of questions in play and the first of them.
std::vector<categoryInfo> quizThemeInfos(const audience& who);
installInfo currentInstallInfo(installSystem& system);

void to_json(ojson& j, const countryInfo& v);
void to_json(ojson& j, const installInfo& v);

struct stateSources {
    settingsHost& host;
    installSystem& system;
    updateStore& updates;
    std::filesystem::path dataDir;
    instant now;
};

// Built from fresh reads of the data files and the host, keys in the panel's order;
// the error when a file's lock did not come in time.
result<ojson> settingsState(const stateSources& from);

}  // namespace kalmeo
