#pragma once
// Quiz questions: the record, the theme and job tables, the common bank, the
// country packs, the hard set and the pictures tied to question and card texts.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/json_text.hpp"
#include "content/audience.hpp"
#include "content/card.hpp"

namespace kalmeo {

struct Question {
    std::string Theme;
    std::string Text;
    std::vector<std::string> Choices;  // the right answer first
    std::string Explain;
    std::string Code;  // a snippet, lines separated by line feeds; empty outside "code"

    // Identifies the question everywhere: the text, one zero byte, the snippet.
    std::string key() const;
    bool hard() const;

    bool operator==(const Question&) const = default;
};

struct quizTheme {
    std::string_view ID;
    std::string_view Label;
};

inline constexpr std::array<quizTheme, 8> quizThemes{{
    {"culture", "Culture générale"},
    {"sante", "Santé & bien-être"},
    {"afrique", "Afrique"},
    {"pays", "Mon pays"},
    {"metier", "Mon métier"},
    {"numerique", "Numérique au quotidien"},
    {"informatique", "Informatique (technique)"},
    {"code", "Code (JavaScript, Python, SQL…)"},
}};

// The themes the panel suggests to a technical trade instead of job questions.
inline constexpr std::array<std::string_view, 2> techThemes{"informatique", "code"};

// An embedded illustration ("assets/illustrations/" + name + ".jpg") and its caption.
struct picture {
    std::string name;
    std::string caption;
    bool operator==(const picture&) const = default;
};

using pictureTable = std::map<std::string, picture, std::less<>>;

struct countryPack {
    std::vector<Question> Questions;  // theme "pays"
    pictureTable Pictures;            // the pack's own question pictures
    std::vector<Card> Cards;
};

struct job {
    std::string ID;
    std::string Label;
    std::string Short;
    bool Tech = false;
    std::vector<Question> Questions;  // theme "metier"
};

// The start-up tables; empty when the built-in content failed its checks
// (contentReady in content/content_tables.hpp tells why).
const std::vector<Question>& bank();
const std::unordered_set<std::string>& hardKeys();
const std::map<std::string, countryPack, std::less<>>& countryPacks();
const std::vector<job>& jobs();
const pictureTable& pictures();

// The picture of a question or card text, or null.
const picture* pictureFor(std::string_view text);
// Whether the picture's file is among the embedded illustrations.
bool hasPictureFile(const picture& p);
// The picture of a text whose file exists: a picture without its file is never
// shown, linked or waited for.
const picture* shownPictureFor(std::string_view text);
const job* jobByID(std::string_view id);

// The questions in play: the bank, the home country's pack, the job's questions.
std::vector<Question> activeBank(const audience& who);
// The theme's name in the quiz header and in learning questions.
std::string themeShortLabel(std::string_view theme, const audience& who);
// The panel's name of the theme "metier" for a job id.
std::string jobThemeLabel(std::string_view jobId);

struct jobInfo {
    std::string ID;
    std::string Label;
    int Questions = 0;
    bool Tech = false;
};

struct jobsView {
    std::vector<jobInfo> List;
    std::vector<std::string> Tech;
};

jobsView makeJobsView();
void to_json(ojson& j, const jobInfo& v);
void to_json(ojson& j, const jobsView& v);

}  // namespace kalmeo
