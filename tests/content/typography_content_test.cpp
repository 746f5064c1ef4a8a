// French typography in every built-in text a user can read: a no-break space
// (U+00A0), never a plain one, in digit groups, before "%" and units, inside
// « », and before ":", ";", "!" and "?". Snippets of code and the choices of
// code questions (a program's output, byte for byte) are left as written.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/cards.hpp"
#include "content/content_tables.hpp"
#include "content/countries.hpp"
#include "content/generators.hpp"
#include "content/questions.hpp"

namespace kalmeo {
namespace typography_content_test {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Unit symbols that follow a number in the content.
constexpr std::array<std::string_view, 40> units{
    "%",  "°C", "°",  "m",  "cm", "mm", "km", "km²", "m²",  "m³",   "km/h",   "g",  "kg", "mg",
    "g/L", "mmol/L", "L", "l", "px", "Hz", "kHz", "MHz", "GHz", "o", "ko", "Ko", "Mo", "Go",
    "To", "Mo/s", "Mbit/s", "s", "ms", "min", "h", "W", "kW", "kWh", "V", "F"};

// A unit symbol starts at `rest` and ends there: no letter, digit, "/" or
// apostrophe follows ("en 1994 l'a" holds an article, not litres).
bool startsWithUnit(std::string_view rest) {
    for (std::string_view u : units) {
        if (!rest.starts_with(u)) continue;
        const std::string_view after = rest.substr(u.size());
        if (after.empty()) return true;
        const unsigned char c = static_cast<unsigned char>(after[0]);
        const bool wordGoesOn = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(after[0]) ||
                                c == '/' || c == '\'' || c >= 0x80;
        if (!wordGoesOn) return true;
    }
    return false;
}

// The plain spaces of a text that French typography wants unbreakable, each
// described with its neighbourhood; empty when the text is right.
std::vector<std::string> typographyFaults(std::string_view t) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != ' ') continue;
        const std::string_view before = t.substr(0, i), after = t.substr(i + 1);
        const bool afterNumber = !before.empty() && (isDigit(before.back()) || before.ends_with("}}"));
        const char* what = nullptr;
        if (!after.empty() && std::string_view(":;!?").find(after[0]) != std::string_view::npos)
            what = "avant une ponctuation haute";
        else if (after.starts_with("»") || before.ends_with("«"))
            what = "dans les guillemets";
        else if (afterNumber && after.size() >= 3 && isDigit(after[0]) && isDigit(after[1]) && isDigit(after[2]) &&
                 (after.size() == 3 || !isDigit(after[3])) && isDigit(before.back()))
            what = "dans un nombre";
        else if (afterNumber && startsWithUnit(after))
            what = "avant une unité";
        if (what) {
            const std::size_t from = i < 24 ? 0 : i - 24;
            faults.push_back(std::string(what) + " : « " + std::string(t.substr(from, 40)) + " »");
        }
    }
    return faults;
}

TEST(ContentTypography, TheRuleFindsEachPlainSpace) {
    const std::string nb = "\u00A0";
    struct ruleCase {
        std::string text;
        std::size_t faults;
    };
    for (const auto& c : std::vector<ruleCase>{
             {"Quelle heure est-il ?", 1},
             {"Attention : ici ; là !", 3},
             {"Quelle heure est-il" + nb + "?", 0},
             {"Un « bug » célèbre", 2},
             {"Un «" + nb + "bug" + nb + "» célèbre", 0},
             {"plus de 2 000 ans", 1},
             {"plus de 2" + nb + "000 ans", 0},
             {"1 000 000 de personnes", 2},
             {"en 1960 puis 12 ans", 0},  // a year and a count of years stay free
             {"5" + nb + "895 m de haut", 1},
             {"5" + nb + "895" + nb + "m de haut", 0},
             {"7 % par an, 37 °C, 90 cm, 3 GHz, 20 g/L, {{100}} %", 6},
             {"à 5 minutes, 2 mois, 4 mètres, 3 millions", 0},  // words, not unit symbols
             {"range(5) :", 1},
             {"Une loi de 1994 l'a désigné, en 1986 l’album", 0},  // articles after a year
             {"2 l d'eau", 1},
             {"", 0},
         }) {
        EXPECT_EQ(typographyFaults(c.text).size(), c.faults) << c.text;
    }
}

void expectTypography(std::string_view text, std::string_view where) {
    for (const auto& f : typographyFaults(text)) ADD_FAILURE() << where << " : " << f;
}

void expectQuestionTypography(const Question& q, std::string_view where) {
    expectTypography(q.Text, where);
    if (q.Code.empty())
        for (const auto& c : q.Choices) expectTypography(c, where);
    expectTypography(q.Explain, where);
}

TEST(ContentTypography, EveryBuiltInTextFollowsFrenchTypography) {
    auto ready = contentReady();
    ASSERT_TRUE(ready) << ready.message();
    for (const auto& c : cards()) {
        expectTypography(c.Text, "carte");
        expectTypography(c.Source, "source");
    }
    for (const auto& q : bank()) expectQuestionTypography(q, "question");
    for (const auto& [code, pack] : countryPacks()) {
        for (const auto& q : pack.Questions) expectQuestionTypography(q, code);
        for (const auto& c : pack.Cards) expectTypography(c.Text, code);
    }
    for (const auto& j : jobs())
        for (const auto& q : j.Questions) expectQuestionTypography(q, j.ID);
    for (const auto& [text, pic] : pictures()) {
        expectTypography(text, "texte illustré");
        expectTypography(pic.caption, "légende");
    }
    for (const auto& k : countries()) expectTypography(k.Day.Text, k.Code);
}

TEST(ContentTypography, GeneratedQuestionsFollowFrenchTypography) {
    for (const auto& g : generators())
        for (int i = 0; i < 40; ++i) expectQuestionTypography(g.make(), g.theme);
}

}  // namespace typography_content_test
}  // namespace kalmeo
