/*
 * Tests how questions are keyed and marked hard, how the active bank is assembled for an audience,
 * the short labels shown for themes and jobs, the JSON view of jobs, and picture lookup by
 * question text. The active bank keeps the base bank first, then appends the home country's pack,
 * then the job's questions, so sizes and theme counts follow from those parts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/content_fixtures.hpp"
#include "content/questions.hpp"

namespace kalmeo {
namespace questions_test {

// Counts the questions whose theme equals the given one.
long countTheme(const std::vector<Question>& qs, std::string_view theme) {
    return std::count_if(qs.begin(), qs.end(), [&](const Question& q) { return q.Theme == theme; });
}

TEST(Question, KeyIsTextZeroByteAndSnippet) {
    Question a{"code", "Qu'affiche ce code Python ?", {"1", "2"}, "", "print(1)"};
    Question b = a;
    b.Code = "print(2)";
    // The key is the text, a zero byte, then the snippet.
    EXPECT_EQ(a.key(), std::string("Qu'affiche ce code Python ?") + '\0' + "print(1)");
    EXPECT_NE(a.key(), b.key());
    // The zero byte keeps text and snippet apart.
    EXPECT_NE((Question{"code", "ab", {}, "", "c"}).key(), (Question{"code", "a", {}, "", "bc"}).key());
}

// Marks a question hard from its key alone. A copy with another theme, other choices and another
// explanation stays hard, while any change to the snippet, even a trailing newline or clearing it,
// loses the mark.
TEST(Question, HardGoesByKeyOnly) {
    auto hardCode = std::find_if(bank().begin(), bank().end(), [](const Question& q) { return q.hard() && !q.Code.empty(); });
    ASSERT_NE(hardCode, bank().end());
    Question same{"culture", hardCode->Text, {"x", "y"}, "autre", hardCode->Code};
    EXPECT_TRUE(same.hard());
    Question otherSnippet = *hardCode;
    otherSnippet.Code += "\n";
    EXPECT_FALSE(otherSnippet.hard());
    Question noSnippet = *hardCode;
    noSnippet.Code.clear();
    EXPECT_FALSE(noSnippet.hard());
}

TEST(ActiveBank, FollowsTheHomeCountryAndTheJob) {
    struct testCase {
        std::string country, job;
        std::size_t size;
        long pays, metier;
    };
    const testCase cases[] = {
        {"", "", 373, 0, 0},           {"ML", "compta", 422, 29, 20}, {"DE", "", 373, 0, 0},
        {"SN", "", 392, 19, 0},        {"", "soins", 391, 0, 18},     {"FR", "informatique", 388, 15, 0},
        {"", "autre", 373, 0, 0},
    };
    for (const auto& c : cases) {
        const audience who = testing::homeAndJob(c.country, c.job);
        auto qs = activeBank(who);
        EXPECT_EQ(qs.size(), c.size) << c.country << " " << c.job;
        EXPECT_EQ(countTheme(qs, "pays"), c.pays) << c.country;
        EXPECT_EQ(countTheme(qs, "metier"), c.metier) << c.job;
        // The bank first, then the pack, then the job.
        EXPECT_TRUE(std::equal(bank().begin(), bank().end(), qs.begin()));
        // After the 373 base questions, every "pays" question comes before any "metier" one.
        EXPECT_TRUE(std::is_partitioned(qs.begin() + 373, qs.end(), [](const Question& q) { return q.Theme == "pays"; }));
    }
}

TEST(ActiveBank, DetectedCountryCountsWhenNoneIsConfigured) {
    // With no configured country, the detected code passed third still selects a pack, here 15
    // questions.
    EXPECT_EQ(countTheme(activeBank(makeAudience("", "", "ma")), "pays"), 15);
}

// The "pays" label becomes the country's name when a country is set. The "metier" label names the
// job only for some jobs, stays generic for an unknown one, and an unknown theme gives an empty
// label.
TEST(ThemeLabels, ShortLabels) {
    struct testCase {
        std::string country, job, theme, label;
    };
    const testCase cases[] = {
        {"", "", "sante", "Santé & bien-être"},
        {"", "", "informatique", "Informatique"},
        {"", "", "code", "Code"},
        {"", "", "culture", "Culture générale"},
        {"", "", "inconnu", ""},
        {"", "", "pays", "Mon pays"},
        {"DE", "", "pays", "Allemagne"},
        {"CI", "", "pays", "Côte d'Ivoire"},
        {"", "", "metier", "Mon métier"},
        {"", "pilote", "metier", "Mon métier"},
        {"", "informatique", "metier", "Informatique"},
        {"", "bureau", "metier", "Bureau et RH"},
    };
    for (const auto& c : cases) {
        const audience who = testing::homeAndJob(c.country, c.job);
        EXPECT_EQ(themeShortLabel(c.theme, who), c.label) << c.country << "/" << c.job << "/" << c.theme;
    }
}

// The job is named only when it has questions. "informatique" has none, so it gets the generic
// label, like "autre" and an empty job.
TEST(ThemeLabels, JobThemeLabelNamesAJobWithQuestions) {
    struct testCase {
        std::string job, label;
    };
    const testCase cases[] = {
        {"soins", "Mon métier : Santé"},
        {"compta", "Mon métier : Comptabilité"},
        {"informatique", "Mon métier"},
        {"autre", "Mon métier"},
        {"", "Mon métier"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jobThemeLabel(c.job), c.label) << c.job;
    }
}

TEST(JobsView, ListsEveryJobAndTheTechnicalThemes) {
    // Nine jobs are listed. The dumps fix the key order id, label, questions, tech, and "liste"
    // must come before "themes_techniques", so the view keeps insertion order.
    ojson j = makeJobsView();
    ASSERT_EQ(j["liste"].size(), 9u);
    EXPECT_EQ(j["liste"][0].dump(),
              R"({"id":"compta","label":"Comptabilité, finance, banque","questions":20,"tech":false})");
    EXPECT_EQ(j["liste"][7].dump(), R"({"id":"informatique","label":"Informatique, développement","questions":0,"tech":true})");
    EXPECT_EQ(j["themes_techniques"].dump(), R"(["informatique","code"])");
    EXPECT_EQ(j.begin().key(), "liste");
}

TEST(Pictures, LookUpByExactText) {
    // Lookup needs the exact text, including the no-break space. The same text with that space
    // removed finds nothing.
    const picture* p = pictureFor("Quel est le plus long fleuve de France\u00A0?");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, (picture{"loire", "La Loire"}));
    EXPECT_EQ(pictureFor("Quel est le plus long fleuve de France?"), nullptr);
    // A question moved to the Mali pack keeps its picture.
    const auto& mali = countryPacks().at("ML").Questions;
    EXPECT_TRUE(std::any_of(mali.begin(), mali.end(), [](const Question& q) { return pictureFor(q.Text); }));
}

}  // namespace questions_test
}  // namespace kalmeo
