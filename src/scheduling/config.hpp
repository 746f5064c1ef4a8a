#pragma once
// The user's settings, the file "config.json" in the data directory.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/config_dir.hpp"
#include "base/result.hpp"
#include "base/time.hpp"
#include "content/audience.hpp"
#include "scheduling/work_hours.hpp"

namespace kalmeo {

struct cardChoice;

struct Config {
    double IntervalMin = 30;
    double IntervalMax = 60;
    double BreakMinutes = 5;
    double WarnSeconds = 60;
    bool AllowSkip = true;
    // Absent maps and list model a JSON null; sanitized() always fills them.
    std::optional<std::map<std::string, bool>> Categories;
    std::optional<std::vector<std::string>> Custom;
    std::string Quiz = "pause";
    std::optional<std::map<std::string, bool>> QuizThemes;
    bool Character = true;
    std::string Decor = "paysage";
    bool Meeting = true;
    std::string Country;
    std::string Job;
    bool CheckUpdates = true;
    // A due break waits for a lull in typing (at most 45 s) instead of cutting a sentence.
    bool NaturalPause = true;
    // Breaks come by themselves only within these hours, when switched on.
    bool WorkHoursOn = false;
    weekHours WorkHours = defaultWeekHours();
    // A soft chime when a break ends by itself, and one when the break screen appears.
    bool EndChime = true;
    bool StartChime = false;

    bool operator==(const Config&) const = default;
};

Config defaultConfig();
Config sanitized(Config c);
duration randomInterval(const Config& c);
// The card part of the settings, as the card picker reads it.
cardChoice cardChoiceOf(const Config& c);

// The JSON text of the file: keys in declaration order, two-space indent, final line feed.
std::string configText(const Config& c);
// Decodes a JSON text over the defaults (keys matched without regard to case);
// an error for bad syntax or a value of the wrong type.
result<Config> decodeConfig(std::string_view text);
result<Config> decodeConfigOver(std::string_view text, Config base);

std::filesystem::path configPath(const std::filesystem::path& dir = configDir());

// Loads and sanitises; never fails.
Config loadConfig(const std::filesystem::path& dir = configDir());

// Whom the content speaks to under these settings, with the country detected at t.
audience audienceOf(const Config& c, instant t);
result<void> saveConfig(const Config& c, const std::filesystem::path& dir = configDir());

// Tells the main loop once per new modification time of "config.json".
class configWatcher {
public:
    explicit configWatcher(std::filesystem::path file = configPath()) : file_(std::move(file)) {}
    bool changed();

private:
    std::filesystem::path file_;
    std::optional<std::filesystem::file_time_type> mod_;
};

}  // namespace kalmeo
