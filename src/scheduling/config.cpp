/*
 * Reads, writes, cleans and watches the user's settings record. decodeConfigOver walks the keys of
 * a JSON object, looks each up in the fields table (exact spelling first, then ASCII
 * case-insensitive) and lets that entry's apply function write into a Config. Unknown keys are
 * ignored, and a value of the wrong type fails the whole decode. sanitized() then clamps the
 * numbers, fills the absent maps and list, and drops unknown choices. loadConfig chains read,
 * decode and sanitize, and configText writes the same keys back for saveConfig.
 */
#include "scheduling/config.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/json_object.hpp"
#include "base/json_text.hpp"
#include "base/random.hpp"
#include "base/text.hpp"
#include "content/cards.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

// Unlike a plain Config, the maps and list are present here: every category id is on and the
// custom list is empty.
Config defaultConfig() {
    Config c;
    c.Categories.emplace();
    for (auto id : categoryIds) (*c.Categories)[std::string(id)] = true;
    c.Custom.emplace();
    // sanitized() only adds missing theme ids as on, so the two themes set off here stay off.
    c.QuizThemes = std::map<std::string, bool>{{"culture", true},      {"sante", true},
                                               {"afrique", true},      {"numerique", true},
                                               {"informatique", false}, {"code", false}};
    return c;
}

namespace {
// Upper bounds for hand-edited or submitted values: past them the schedule would
// mean nothing to the user (and far past them, durations would overflow).
constexpr double longestIntervalMinutes = 24 * 60;
constexpr double longestBreakMinutes = 120;
constexpr double longestWarningSeconds = 3600;
}  // namespace

// Takes the record by value and returns the repaired copy; it never fails.
Config sanitized(Config c) {
    const Config d;
    // Written so that a value that is not a number falls to the default as well.
    if (!(c.IntervalMin > 0)) c.IntervalMin = d.IntervalMin;
    c.IntervalMin = std::min(c.IntervalMin, longestIntervalMinutes);
    // Compared with the already clamped minimum, so afterwards IntervalMin <= IntervalMax <= 1440.
    // For example, min 30 and max 10 give max 30, and min 30 and max 5000 give max 1440.
    if (!(c.IntervalMax >= c.IntervalMin)) c.IntervalMax = c.IntervalMin;
    c.IntervalMax = std::min(c.IntervalMax, longestIntervalMinutes);
    if (!(c.BreakMinutes > 0)) c.BreakMinutes = d.BreakMinutes;
    c.BreakMinutes = std::min(c.BreakMinutes, longestBreakMinutes);
    // A negative or non-numeric warning becomes 0 rather than the default.
    if (!(c.WarnSeconds >= 0)) c.WarnSeconds = 0;
    c.WarnSeconds = std::min(c.WarnSeconds, longestWarningSeconds);
    if (!c.Categories) c.Categories = defaultConfig().Categories;
    // Adds each known id that the map lacks as on; entries the user turned off and unknown keys
    // are kept as they are.
    for (auto id : categoryIds) c.Categories->try_emplace(std::string(id), true);
    // Messages are trimmed and blank ones dropped; an absent list becomes an empty one, so Custom
    // is always present afterwards.
    std::vector<std::string> custom;
    if (c.Custom)
        for (const auto& m : *c.Custom)
            if (auto t = trimSpace(m); !t.empty()) custom.push_back(std::move(t));
    c.Custom = std::move(custom);
    // Unknown choices fall back to the same values the record starts with.
    if (c.Quiz != "non" && c.Quiz != "pause" && c.Quiz != "passer") c.Quiz = "pause";
    if (c.Decor != "paysage" && c.Decor != "ciel" && c.Decor != "images") c.Decor = "paysage";
    if (!c.QuizThemes) c.QuizThemes.emplace();
    const Country* k = countryByCode(c.Country);
    // The stored value becomes the matched country's own Code, or empty when countryByCode finds
    // nothing.
    c.Country = k ? k->Code : "";
    bool knownJob = false;
    // A job is kept only when it equals one of the jobIds exactly.
    for (auto id : jobIds) knownJob = knownJob || id == c.Job;
    if (!knownJob) c.Job = "";
    for (auto id : quizThemeIds) c.QuizThemes->try_emplace(std::string(id), true);
    // Each day's ranges are reparsed, merged and reprinted; unreadable entries disappear.
    for (auto& day : c.WorkHours) day = normalizedDay(day);
    return c;
}

// Spreads the interval linearly between the bounds; for example, min 30, max 60 and u 0.5 give 45
// minutes. It relies on sanitized() having made IntervalMin <= IntervalMax.
duration randomInterval(const Config& c) {
    double u = uniform01();
    return fromMinutes(c.IntervalMin + (c.IntervalMax - c.IntervalMin) * u);
}

cardChoice cardChoiceOf(const Config& c) {
    // An absent map or list reaches the picker as an empty one.
    return {c.Categories.value_or(std::map<std::string, bool>{}), c.Custom.value_or(std::vector<std::string>{})};
}

namespace {

// An absent map is written as JSON null, so decoding the text leaves it absent again.
ojson boolMap(const std::optional<std::map<std::string, bool>>& m) { return m ? jsonObject(*m) : ojson(nullptr); }

// One field of the record as seen by the decoder.
struct fieldCodec {
    // The exact spelling that configText writes; findField also accepts it in any ASCII case.
    const char* key;
    // Applies a JSON value to the record; false for a value of the wrong type.
    bool (*apply)(Config&, const ojson&);
};

// The scalar appliers share one rule: null leaves the field as it was (the default or the base
// value), and any other wrong type reports false.
bool applyNumber(double& field, const ojson& v) {
    if (v.is_null()) return true;
    if (!v.is_number()) return false;
    field = v.get<double>();
    return true;
}

bool applyBool(bool& field, const ojson& v) {
    if (v.is_null()) return true;
    if (!v.is_boolean()) return false;
    field = v.get<bool>();
    return true;
}

bool applyString(std::string& field, const ojson& v) {
    if (v.is_null()) return true;
    if (!v.is_string()) return false;
    field = v.get<std::string>();
    return true;
}

// Entries named by the file are merged into the map already there.
bool applyMap(std::optional<std::map<std::string, bool>>& field, const ojson& v) {
    // A null map makes the field absent, which sanitized() later turns back into defaults.
    if (v.is_null()) {
        field.reset();
        return true;
    }
    if (!v.is_object()) return false;
    if (!field) field.emplace();
    for (auto it = v.begin(); it != v.end(); ++it) {
        // A null entry counts as off.
        if (it.value().is_null()) {
            (*field)[it.key()] = false;
        } else if (it.value().is_boolean()) {
            (*field)[it.key()] = it.value().get<bool>();
        } else {
            return false;
        }
    }
    return true;
}

// Unlike applyMap, the whole list is replaced. It is built in a local vector, so a bad element
// leaves the field untouched.
bool applyList(std::optional<std::vector<std::string>>& field, const ojson& v) {
    if (v.is_null()) {
        field.reset();
        return true;
    }
    if (!v.is_array()) return false;
    std::vector<std::string> list;
    for (const auto& e : v) {
        if (e.is_null()) {
            // Null elements become empty strings, which sanitized() drops from the custom
            // messages.
            list.emplace_back();
        } else if (e.is_string()) {
            list.push_back(e.get<std::string>());
        } else {
            return false;
        }
    }
    field = std::move(list);
    return true;
}

// Days named by the file replace their ranges; the others keep theirs.
bool applyWeek(weekHours& field, const ojson& v) {
    if (v.is_null()) return true;
    if (!v.is_object()) return false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        // Day names are matched in any ASCII case; keys that name no day are skipped.
        auto day = std::find_if(weekDayKeys.begin(), weekDayKeys.end(),
                                [&](std::string_view k) { return equalsIgnoreCaseAscii(it.key(), k); });
        if (day == weekDayKeys.end()) continue;
        std::optional<std::vector<std::string>> ranges;
        if (!applyList(ranges, it.value())) return false;
        // A null day means no hours that day. The ranges stay as text here and are validated later
        // by normalizedDay.
        field[day - weekDayKeys.begin()] = ranges.value_or(std::vector<std::string>{});
    }
    return true;
}

// Writes every day in weekDayKeys order, with a day without hours as an empty array.
ojson weekJson(const weekHours& w) {
    ojson o = ojson::object();
    for (std::size_t d = 0; d < weekDayKeys.size(); ++d) {
        ojson ranges = ojson::array();
        for (const auto& r : w[d]) ranges.push_back(r);
        o[std::string(weekDayKeys[d])] = std::move(ranges);
    }
    return o;
}

// Each key maps to one field of Config through a lambda that picks the field and its applier.
const fieldCodec fields[] = {
    {"intervalle_min_minutes", [](Config& c, const ojson& v) { return applyNumber(c.IntervalMin, v); }},
    {"intervalle_max_minutes", [](Config& c, const ojson& v) { return applyNumber(c.IntervalMax, v); }},
    {"duree_pause_minutes", [](Config& c, const ojson& v) { return applyNumber(c.BreakMinutes, v); }},
    {"avertissement_secondes", [](Config& c, const ojson& v) { return applyNumber(c.WarnSeconds, v); }},
    {"autoriser_passer", [](Config& c, const ojson& v) { return applyBool(c.AllowSkip, v); }},
    {"themes", [](Config& c, const ojson& v) { return applyMap(c.Categories, v); }},
    {"mes_messages", [](Config& c, const ojson& v) { return applyList(c.Custom, v); }},
    {"quiz", [](Config& c, const ojson& v) { return applyString(c.Quiz, v); }},
    {"themes_quiz", [](Config& c, const ojson& v) { return applyMap(c.QuizThemes, v); }},
    {"personnage", [](Config& c, const ojson& v) { return applyBool(c.Character, v); }},
    {"fond", [](Config& c, const ojson& v) { return applyString(c.Decor, v); }},
    {"mode_reunion", [](Config& c, const ojson& v) { return applyBool(c.Meeting, v); }},
    {"pays", [](Config& c, const ojson& v) { return applyString(c.Country, v); }},
    {"metier", [](Config& c, const ojson& v) { return applyString(c.Job, v); }},
    {"verifier_mises_a_jour", [](Config& c, const ojson& v) { return applyBool(c.CheckUpdates, v); }},
    {"pause_naturelle", [](Config& c, const ojson& v) { return applyBool(c.NaturalPause, v); }},
    {"horaires_actifs", [](Config& c, const ojson& v) { return applyBool(c.WorkHoursOn, v); }},
    {"horaires", [](Config& c, const ojson& v) { return applyWeek(c.WorkHours, v); }},
    {"son_fin", [](Config& c, const ojson& v) { return applyBool(c.EndChime, v); }},
    {"son_debut", [](Config& c, const ojson& v) { return applyBool(c.StartChime, v); }},
};

// The exact pass runs first, so a key spelled as in the table never depends on the
// case-insensitive match.
const fieldCodec* findField(const std::string& key) {
    for (const auto& f : fields)
        if (key == f.key) return &f;
    for (const auto& f : fields)
        if (equalsIgnoreCaseAscii(key, f.key)) return &f;
    return nullptr;
}

}  // namespace

std::string configText(const Config& c) {
    ojson o = ojson::object();
    o["intervalle_min_minutes"] = c.IntervalMin;
    o["intervalle_max_minutes"] = c.IntervalMax;
    o["duree_pause_minutes"] = c.BreakMinutes;
    o["avertissement_secondes"] = c.WarnSeconds;
    o["autoriser_passer"] = c.AllowSkip;
    o["themes"] = boolMap(c.Categories);
    o["mes_messages"] = c.Custom ? ojson(*c.Custom) : ojson(nullptr);
    // An empty custom list is written as an explicit empty array.
    if (c.Custom && c.Custom->empty()) o["mes_messages"] = ojson::array();
    o["quiz"] = c.Quiz;
    o["themes_quiz"] = boolMap(c.QuizThemes);
    o["personnage"] = c.Character;
    o["fond"] = c.Decor;
    o["mode_reunion"] = c.Meeting;
    o["pays"] = c.Country;
    o["metier"] = c.Job;
    o["verifier_mises_a_jour"] = c.CheckUpdates;
    o["pause_naturelle"] = c.NaturalPause;
    o["horaires_actifs"] = c.WorkHoursOn;
    o["horaires"] = weekJson(c.WorkHours);
    o["son_fin"] = c.EndChime;
    o["son_debut"] = c.StartChime;
    // The closing line feed ends the file with a newline.
    return jsonText(o) + "\n";
}

// Fields the text does not name keep their values from base. The result is not sanitized;
// loadConfig does that.
result<Config> decodeConfigOver(std::string_view text, Config base) {
    auto doc = decodeObject(text);
    if (!doc) return error{doc.message()};
    // Fields are applied in the order the object yields its keys.
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        const fieldCodec* f = findField(it.key());
        if (f && !f->apply(base, it.value()))
            return error{"valeur de type inattendu pour \"" + std::string(f->key) + "\""};
    }
    return base;
}

// The defaults serve as the base, so a key missing from the file keeps its default value.
result<Config> decodeConfig(std::string_view text) { return decodeConfigOver(text, defaultConfig()); }

fs::path configPath(const fs::path& dir) { return dir / "config.json"; }

// A missing file is created with the defaults, and the result of that save is ignored. Any other
// read failure, or a text that fails to decode, keeps the defaults without rewriting the file.
Config loadConfig(const fs::path& dir) {
    Config c = defaultConfig();
    auto file = readFile(configPath(dir));
    if (file.status == readStatus::missing) {
        (void)saveConfig(c, dir);
    } else if (file.status == readStatus::ok) {
        if (auto decoded = decodeConfig(file.bytes)) c = std::move(*decoded);
    }
    return sanitized(std::move(c));
}

audience audienceOf(const Config& c, instant t) { return makeAudience(c.Country, c.Job, detectedCountry(t)); }

result<void> saveConfig(const Config& c, const fs::path& dir) {
    // The write goes through saveFileAtomic with the text that configText produces.
    return saveFileAtomic(configPath(dir), configText(c));
}

// The first readable time reports a change because mod_ is still empty. A read error reports
// nothing and keeps the previous time, so a vanished file never counts as a change.
bool configWatcher::changed() {
    std::error_code ec;
    auto t = fs::last_write_time(file_, ec);
    if (ec) return false;
    if (mod_ && *mod_ == t) return false;
    mod_ = t;
    return true;
}

}  // namespace kalmeo
