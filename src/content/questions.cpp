/*
 * Serves the start-up content tables through accessors, with empty tables when no built-in content
 * is held. From those tables it derives the question set for a user, the theme labels, the
 * pictures and the job list written as JSON. Each question is identified by its key, and the hard
 * set is checked against that key.
 */
#include "content/questions.hpp"

#include "base/assets.hpp"
#include "content/content_tables.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"

namespace kalmeo {

namespace {

// An empty static stands in when builtinContent holds nothing, so every accessor still returns a
// valid reference.
const contentTables& tables() {
    static const contentTables empty;
    const auto& c = builtinContent();
    return c ? *c : empty;
}

}  // namespace

std::string Question::key() const {
    std::string k = Text;
    // The zero byte keeps text and code apart: the text "ab" with code "c" and the text "a" with
    // code "bc" give different keys.
    k.push_back('\0');
    k += Code;
    return k;
}

bool Question::hard() const { return hardKeys().contains(key()); }

const std::vector<Question>& bank() { return tables().bank; }
const std::unordered_set<std::string>& hardKeys() { return tables().hardKeys; }
const std::map<std::string, countryPack, std::less<>>& countryPacks() { return tables().countryPacks; }
const std::vector<job>& jobs() { return tables().jobs; }
const pictureTable& pictures() { return tables().pictures; }

const picture* pictureFor(std::string_view text) {
    auto it = pictures().find(text);
    return it == pictures().end() ? nullptr : &it->second;
}

bool hasPictureFile(const picture& p) {
    return embedded("assets/illustrations/" + p.name + ".jpg").has_value();
}

const picture* shownPictureFor(std::string_view text) {
    const picture* p = pictureFor(text);
    return p && hasPictureFile(*p) ? p : nullptr;
}

const job* jobByID(std::string_view id) {
    for (const auto& j : jobs())
        if (j.ID == id) return &j;
    return nullptr;
}

std::vector<Question> activeBank(const audience& who) {
    // A copy of the bank, then the home country's pack when one exists for its code, then the
    // job's questions; an unknown job adds nothing.
    std::vector<Question> out = bank();
    if (who.home) {
        auto pack = countryPacks().find(who.home->Code);
        if (pack != countryPacks().end())
            out.insert(out.end(), pack->second.Questions.begin(), pack->second.Questions.end());
    }
    if (const job* j = jobByID(who.job)) out.insert(out.end(), j->Questions.begin(), j->Questions.end());
    return out;
}

std::string themeShortLabel(std::string_view theme, const audience& who) {
    if (theme == "pays") return who.home ? who.home->Name : "Mon pays";
    if (theme == "metier")
        if (const job* j = jobByID(who.job)) return j->Short;
    for (const auto& row : quizThemes)
        if (row.ID == theme) return std::string(row.Label.substr(0, row.Label.find(" (")));
    return "";
}

std::string jobThemeLabel(std::string_view jobId) {
    const job* j = jobByID(jobId);
    if (j && !j->Questions.empty()) return "Mon métier : " + j->Short;
    return "Mon métier";
}

jobsView makeJobsView() {
    jobsView v;
    for (const auto& j : jobs()) v.List.push_back({j.ID, j.Label, static_cast<int>(j.Questions.size()), j.Tech});
    for (auto t : techThemes) v.Tech.emplace_back(t);
    return v;
}

void to_json(ojson& j, const jobInfo& v) {
    j = ojson::object();
    j["id"] = v.ID;
    j["label"] = v.Label;
    j["questions"] = v.Questions;
    j["tech"] = v.Tech;
}

void to_json(ojson& j, const jobsView& v) {
    j = ojson::object();
    j["liste"] = v.List;
    j["themes_techniques"] = v.Tech;
}

}  // namespace kalmeo
