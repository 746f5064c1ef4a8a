/*
 * Tests the card content and cardPicker. Category and quiz-theme tables must follow their id
 * lists, and headings come from category ids. Candidates are built from the enabled categories,
 * then the home country's pack, then custom messages; a choice with nothing usable falls back to
 * the whole card table. The picker avoids recently shown texts, shows a national-day card once per
 * local day, and converts euro placeholders to the home currency. Clock-dependent tests drive time
 * through the picker's clock member and zoneOverride.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/cards.hpp"
#include "content/content_fixtures.hpp"
#include "content/ids.hpp"
#include "content/questions.hpp"
#include "scheduling/config.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace cards_test {

// A choice with only the given categories enabled and the given messages.
cardChoice only(std::vector<std::string> enabled, std::vector<std::string> messages = {}) {
    cardChoice c;
    // Every known category is set false first, so the map is explicit and only the listed ids are
    // true.
    for (auto id : categoryIds) c.Categories[std::string(id)] = false;
    for (const auto& id : enabled) c.Categories[id] = true;
    c.Custom = std::move(messages);
    return c;
}

TEST(Categories, TablesFollowTheConfigurationIds) {
    ASSERT_EQ(categories.size(), categoryIds.size());
    for (std::size_t i = 0; i < categories.size(); ++i) EXPECT_EQ(categories[i].ID, categoryIds[i]);
    ASSERT_EQ(quizThemes.size(), quizThemeIds.size());
    for (std::size_t i = 0; i < quizThemes.size(); ++i) EXPECT_EQ(quizThemes[i].ID, quizThemeIds[i]);
}

TEST(Categories, Headings) {
    EXPECT_EQ(cardHeading("fete"), "Fête nationale");
    EXPECT_EQ(cardHeading("mouvement"), "À faire maintenant");
    EXPECT_EQ(cardHeading("perso"), "Pour toi");
    EXPECT_EQ(cardHeading("inconnue"), "");
}

TEST(CardPicker, NothingEnabledFallsBackToTheWholeTable) {
    const Country* home = countryByCode("SN");
    cardChoice none = only({});
    // Three ways of enabling nothing usable: every category off, no map at all, and perso on
    // without messages; each must yield the whole table.
    cardChoice absent = cardChoiceOf(Config{});  // no category map at all
    cardChoice emptyMessages = only({"perso"});
    for (const cardChoice* c : {&none, &absent, &emptyMessages}) {
        EXPECT_EQ(cardCandidates(*c, home), cards());
        cardPicker p;
        Card drawn = p.draw(*c, home);
        EXPECT_NE(std::find(cards().begin(), cards().end(), drawn), cards().end());
    }
    EXPECT_TRUE(std::any_of(cards().begin(), cards().end(), [](const Card& c) { return c.Category == "decouverte"; }));
}

TEST(CardPicker, CandidatesInOrderWithTheHomePackAndMessages) {
    {
        const Country* home = countryByCode("SN");
        auto got = cardCandidates(only({"proverbes", "perso"}, {"un", "deux"}), home);
        // For Senegal with proverbes and perso enabled: 10 proverbes cards, then one SN pack card,
        // then the two messages in their given order.
        ASSERT_EQ(got.size(), 10u + 1 + 2);
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(got[i].Category, "proverbes");
        EXPECT_EQ(got[10], countryPacks().at("SN").Cards.at(0));
        EXPECT_EQ(got[11], (Card{"perso", "un", ""}));
        EXPECT_EQ(got[12], (Card{"perso", "deux", ""}));
        // A pack card of a disabled category stays out.
        EXPECT_EQ(cardCandidates(only({"citations"}), home).size(), 15u);
    }
    {
        const Country* home = countryByCode("FR");
        // For FR no pack card joins proverbes, so only the 10 table cards remain.
        EXPECT_EQ(cardCandidates(only({"proverbes"}), home).size(), 10u);
    }
}

TEST(CardPicker, ASingleMessageComesEveryTime) {
    const Country* home = nullptr;
    cardPicker p;
    for (int i = 0; i < 5; ++i) {
        // With one candidate the picker must repeat it, and recent keeps just that text.
        EXPECT_EQ(p.pick(only({"perso"}, {"Souris !"}), home), (Card{"perso", "Souris !", ""}));
        EXPECT_EQ(p.recent, (std::vector<std::string>{"Souris !"}));
    }
}

TEST(CardPicker, ThreeCandidatesNeverRepeatOnConsecutiveBreaks) {
    const Country* home = nullptr;
    cardPicker p;
    cardChoice c = only({"perso"}, {"un", "deux", "trois"});
    std::vector<std::string> shown;
    for (int i = 0; i < 30; ++i) {
        shown.push_back(p.pick(c, home).Text);
        // recent is capped at two thirds of the candidates, here 2 of 3.
        EXPECT_LE(p.recent.size(), 2u);
        EXPECT_TRUE(p.seen(shown.back()));
    }
    // With two remembered texts the third is the only fresh one: the order cycles.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
    // Each text comes back exactly three picks later, because the other two are the remembered
    // ones.
    for (std::size_t i = 3; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 3]) << i;
    EXPECT_EQ(p.recent, (std::vector<std::string>{shown[28], shown[29]}));
    // The third-latest text has left recent, so seen reports false for it.
    EXPECT_FALSE(p.seen(shown[27]));
}

TEST(CardPicker, RecentShrinksWithTheCandidates) {
    const Country* home = nullptr;
    cardPicker p;
    // Twenty draws from the 15 citations fill recent to its cap of 10.
    for (int i = 0; i < 20; ++i) p.draw(only({"citations"}), home);
    EXPECT_EQ(p.recent.size(), 10u);  // two thirds of 15
    std::vector<std::string> sorted = p.recent;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a citation came back too soon";
    // With two messages the cap drops to 1 (two thirds of 2), so recent keeps only the new draw.
    Card next = p.draw(only({"perso"}, {"a", "b"}), home);
    EXPECT_EQ(p.recent, (std::vector<std::string>{next.Text}));
}

TEST(CardPicker, NationalDayCardOnceADayAndAgainAYearLater) {
    const Country* home = countryByCode("SN");
    testing::zoneOverride zone(3600);
    instant t;
    cardPicker p;
    // The lambda reads t by reference, so each step moves the picker's time by assigning t.
    p.clock = [&] { return t; };
    cardChoice c = only({"mouvement"});
    const Card fete{"fete", countryByCode("SN")->Day.Text, "Bonne fête !"};

    // 23:30 UTC on 3 April is 00:30 on 4 April at UTC+1, SN's national day here, so the fete card
    // comes first and stays out of recent.
    t = utcInstant(2026, 4, 3, 23, 30);  // already 4 April at home
    EXPECT_EQ(p.pick(c, home), fete);
    EXPECT_EQ(p.feteDay, "2026-04-04");
    EXPECT_TRUE(p.recent.empty());

    t = utcInstant(2026, 4, 4, 15, 0);
    // Later the same local day the fete card is not shown again, and an ordinary mouvement card
    // is.
    Card later = p.pick(c, home);
    EXPECT_EQ(later.Category, "mouvement");
    EXPECT_EQ(p.recent, (std::vector<std::string>{later.Text}));

    // The next local day is past the national day, so no fete card.
    t = utcInstant(2026, 4, 4, 23, 30);  // 5 April at home
    EXPECT_EQ(p.pick(c, home).Category, "mouvement");

    // A year later the date matches again, and feteDay takes the new year.
    t = utcInstant(2027, 4, 4, 8, 0);
    EXPECT_EQ(p.pick(c, home), fete);
    EXPECT_EQ(p.feteDay, "2027-04-04");
    EXPECT_EQ(p.pick(c, home).Category, "mouvement");
}

TEST(CardPicker, NoNationalDayWithoutACountryOrItsText) {
    testing::zoneOverride zone(0);
    instant t = utcInstant(2026, 4, 4, 12, 0);
    // At UTC+0, noon on 4 April counts as the day and 5 April does not; second tells whether a
    // card applies.
    EXPECT_TRUE(nationalDayCard(countryByCode("SN"), t).second);
    EXPECT_FALSE(nationalDayCard(countryByCode("SN"), utcInstant(2026, 4, 5, 12, 0)).second);
    EXPECT_FALSE(nationalDayCard(nullptr, t).second);
    Country silent = *countryByCode("SN");
    silent.Day.Text.clear();
    // A country whose day text is empty gives no card.
    EXPECT_FALSE(nationalDayCard(&silent, t).second);

    const Country* home = nullptr;
    cardPicker p;
    p.clock = [&] { return t; };
    EXPECT_EQ(p.pick(only({"perso"}, {"Bonjour"}), home).Category, "perso");
    // With no home country, feteDay stays empty.
    EXPECT_EQ(p.feteDay, "");
}

TEST(CardPicker, EuroAmountsInTheHomeCountrysMoney) {
    struct testCase {
        std::string country, message, shown;
    };
    const testCase cases[] = {
        {"", "Mets {{100}} de côté.", "Mets 100\u00A0€ de côté."},
        {"CI", "Un repas à {{20}}.", "Un repas à 10\u00A0000\u00A0FCFA."},
    };
    for (const auto& c : cases) {
        const Country* home = countryByCode(c.country);
        cardPicker p;
        EXPECT_EQ(p.pick(only({"perso"}, {c.message}), home).Text, c.shown) << c.country;
        // The remembered text is the card's own, placeholders included.
        EXPECT_EQ(p.recent, (std::vector<std::string>{c.message}));
    }
    // Every built-in finance card, those with amounts included, comes converted.
    const Country* home = nullptr;
    cardPicker p;
    std::set<std::string> shown;
    // Up to 1000 picks gather all 11 finance cards; none may keep a {{ placeholder, and at least
    // one must show a euro amount.
    for (int i = 0; i < 1000 && shown.size() < 11; ++i) shown.insert(p.pick(only({"finance"}), home).Text);
    EXPECT_EQ(shown.size(), 11u);
    for (const auto& text : shown) EXPECT_EQ(text.find("{{"), std::string::npos) << text;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) { return t.find("\u00A0€") != t.npos; }));
}

TEST(CategoryInfo, CountsAndExamplesForThePanel) {
    cardChoice c = only({}, {"un", "deux", "trois"});
    auto infos = categoryInfos(c);
    ASSERT_EQ(infos.size(), categories.size());
    int total = 0;
    for (const auto& info : infos) {
        EXPECT_EQ(info.Label, categoryByID(info.ID)->Label);
        if (info.ID == "perso") continue;
        total += info.Cards;
        auto first = std::find_if(cards().begin(), cards().end(), [&](const Card& k) { return k.Category == info.ID; });
        ASSERT_NE(first, cards().end());
        EXPECT_EQ(info.Example, first->Text);
    }
    // 87 cards across the non-perso categories; the perso count is the number of custom messages,
    // 3 here.
    EXPECT_EQ(total, 87);
    EXPECT_EQ(infos[3].ID, "finance");
    EXPECT_EQ(infos[3].Cards, 11);
    // Example is the raw first text, so the finance example still holds its {{100}} placeholder.
    EXPECT_NE(infos[3].Example.find("{{100}}"), std::string::npos);
    EXPECT_EQ(infos[6].Cards, 27);
    // perso has no example text.
    EXPECT_EQ(infos[7], (categoryInfo{"perso", "Mes messages", 3, ""}));

    ojson j = infos[7];
    // The JSON form uses the keys id, label, cards and example in that order.
    EXPECT_EQ(j.dump(), R"({"id":"perso","label":"Mes messages","cards":3,"example":""})");
}

}  // namespace cards_test
}  // namespace kalmeo
