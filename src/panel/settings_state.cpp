/*
 * Reads and writes the panel's configuration under a file lock, and builds the panel's JSON state
 * document from it. readConfigLocked and saveConfigLocked take the lock around a plain load or
 * save. saveConfigOver adds a check first: it compares a hash of the stored configuration with the
 * revision the page sent, and saves only if they match. settingsState reads the configuration and
 * its revision first, then adds progress, host switches, lists, install facts and any update into
 * one object.
 */
#include "panel/settings_state.hpp"

#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "base/text.hpp"
#include "content/cards.hpp"
#include "content/countries.hpp"
#include "content/questions.hpp"
#include "quiz/learning.hpp"
#include "scheduling/config.hpp"
#include "update/version.hpp"

namespace kalmeo {

result<Config> readConfigLocked(const std::filesystem::path& dataDir) {
    // The lock belongs to this call alone: it covers the load and is let go on every return path.
    fileLock lock(configPath(dataDir));
    if (!lock.held()) return fileBusyError(configPath(dataDir));
    return loadConfig(dataDir);
}

namespace {

// Called with the file's lock held.
result<void> replaceConfig(const Config& c, const std::filesystem::path& dataDir) {
    // A hand-edited file that does not parse is kept aside before the panel replaces it.
    auto file = readFile(configPath(dataDir));
    // Only a file that was read and fails to decode is copied aside. A missing file or a read
    // error goes straight to the save. If the copy fails, the save is not made, so the unparseable
    // text is not overwritten.
    if (file.status == readStatus::ok && !decodeConfig(file.bytes).ok())
        if (auto kept = keepDamagedCopy(configPath(dataDir), file.bytes); !kept) return kept;
    return saveConfig(c, dataDir);
}

}  // namespace

result<void> saveConfigLocked(const Config& c, const std::filesystem::path& dataDir) {
    fileLock lock(configPath(dataDir));
    if (!lock.held()) return fileBusyError(configPath(dataDir));
    // replaceConfig expects the lock to be held, so it is reached only through this function and
    // saveConfigOver.
    return replaceConfig(c, dataDir);
}

std::uint64_t configRevision(const Config& c) {
    // FNV-1a over the text the configuration is stored as.
    std::uint64_t h = 14695981039346656037ull;
    // Each byte is XORed in and then multiplied, wrapping modulo 2^64. The same stored text always
    // gives the same number, so configurations that store identically share a revision.
    for (unsigned char ch : configText(c)) h = (h ^ ch) * 1099511628211ull;
    // The mask keeps the low 53 bits and drops the top 11, so every revision is below 2^53.
    return h & ((std::uint64_t{1} << 53) - 1);
}

result<storedConfig> readStoredConfig(const std::filesystem::path& dataDir) {
    auto c = readConfigLocked(dataDir);
    if (!c) return error{c.message()};
    // The revision is hashed from the configuration as loaded, not from the raw file bytes, so it
    // matches what saveConfigOver computes after its own load.
    return storedConfig{*c, configRevision(*c)};
}

configSave saveConfigOver(const Config& c, const std::filesystem::path& dataDir,
                          std::optional<std::uint64_t> revision) {
    fileLock lock(configPath(dataDir));
    if (!lock.held()) return {saveOutcome::failed, fileBusyError(configPath(dataDir)).message};
    // The comparison reloads under the same lock the save will hold, so a process that respects
    // the lock cannot write between the check and the save. With no revision given, the save
    // always goes ahead.
    if (revision && configRevision(loadConfig(dataDir)) != *revision) return {saveOutcome::stale, {}};
    if (auto saved = replaceConfig(c, dataDir); !saved) return {saveOutcome::failed, saved.message()};
    // A default configSave means saved, with an empty message.
    return {};
}

std::vector<countryInfo> countryInfos() {
    std::vector<countryInfo> out;
    for (const Country* k : countriesByName()) {
        auto pack = countryPacks().find(k->Code);
        // A country with no content pack still gets a row, with zero questions.
        int questions = pack == countryPacks().end() ? 0 : static_cast<int>(pack->second.Questions.size());
        out.push_back({k->Code, k->Name, questions});
    }
    return out;
}

std::vector<categoryInfo> quizThemeInfos(const audience& who) {
    std::vector<Question> active = activeBank(who);
    std::vector<categoryInfo> out;
    for (const auto& row : quizThemes) {
        categoryInfo info{std::string(row.ID), std::string(row.Label), 0, ""};
        // These two rows take their label from the audience. For example, a home country named
        // Belgique gives "Mon pays : Belgique", and no home country gives plain "Mon pays".
        if (row.ID == "pays") {
            info.Label = who.home ? "Mon pays : " + who.home->Name : "Mon pays";
        } else if (row.ID == "metier") {
            info.Label = jobThemeLabel(who.job);
        }
        for (const auto& q : active)
            if (q.Theme == row.ID && info.Cards++ == 0) info.Example = q.Text;
        out.push_back(std::move(info));
    }
    return out;
}

installInfo currentInstallInfo(installSystem& system) {
    return {system.isInstalled(),   system.installExists(), system.desktopShortcutExists(),
            pathToUtf8(system.installedExe()), system.packaged(), std::string(programVersion)};
}

void to_json(ojson& j, const countryInfo& v) {
    j = ojson::object();
    j["code"] = v.Code;
    j["nom"] = v.Name;
    j["questions"] = v.Questions;
}

void to_json(ojson& j, const installInfo& v) {
    j = ojson::object();
    j["installed"] = v.Installed;
    j["exists"] = v.Exists;
    j["desktop"] = v.Desktop;
    j["location"] = v.Location;
    j["store"] = v.Store;
    j["version"] = v.Version;
}

result<ojson> settingsState(const stateSources& from) {
    auto stored = readStoredConfig(from.dataDir);
    // A failed read, such as the lock not coming in time, ends the build with that error before
    // anything else is read.
    if (!stored) return error{stored.message()};
    const auto& [cfg, revision] = *stored;
    auto progress = loadProgressView(from.now, from.dataDir);
    if (!progress) return error{progress.message()};
    std::string status = upperFirst(from.host.statusText());
    const std::string detected = detectedCountry(from.now);
    const audience who = makeAudience(cfg.Country, cfg.Job, detected);

    ojson doc = ojson::object();
    // The configuration goes out as its stored text parsed back into JSON, so the page sees
    // exactly the stored shape.
    doc["config"] = ojson::parse(configText(cfg));
    doc["revision"] = revision;
    doc["autostart"] = from.host.autostartEnabled();
    doc["status"] = status;
    // An example shows its amounts as a break card would, in the home country's money.
    auto categories = categoryInfos(cardChoiceOf(cfg));
    for (auto& info : categories) info.Example = localizeMoney(info.Example, who.home);
    doc["categories"] = categories;
    doc["quiz_themes"] = quizThemeInfos(who);
    doc["progression"] = *progress;
    doc["install"] = currentInstallInfo(from.system);
    doc["pays"] = countryInfos();
    doc["pays_detecte"] = detected;
    doc["metiers"] = makeJobsView();
    // The update entry appears only when one is available. A check is asked for only when the
    // configuration allows it and the build is not packaged.
    if (auto update = from.updates.available(cfg.CheckUpdates && !from.system.packaged())) {
        ojson u = ojson::object();
        u["version"] = update->Version;
        u["page"] = update->Page;
        doc["mise_a_jour"] = std::move(u);
    }
    return doc;
}

}  // namespace kalmeo
