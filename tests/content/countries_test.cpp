/*
 * Tests the country table and what is built on it: lookup by code, sorting by name, national-day
 * texts, money wording through localizeMoney, roundNice and groupDigits, the time-zone check
 * livesIn, building an audience with makeAudience, cached detection and sunPlace. Time zone and
 * detection are set through scoped overrides from test_support. setCountryDetector installs a
 * counting detector, which the test clears at its end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "content/audience.hpp"
#include "content/countries.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace countries_test {

// Grouped digits and the currency sign are separated by a no-break space.
const std::string nbsp = "\u00A0";

// A code missing from the table is reported with the code in the message.
const Country& country(const char* code) {
    const Country* k = countryByCode(code);
    EXPECT_NE(k, nullptr) << code;
    return *k;
}

TEST(Countries, TableHasThirtyEightRowsWithTheirNationalDays) {
    EXPECT_EQ(countries().size(), 38u);
    struct row { const char* code; int year; };
    const row independent[] = {{"ML", 1960}, {"CI", 1960}, {"GN", 1958}, {"NE", 1960}, {"CD", 1960},
                               {"BJ", 1960}, {"TG", 1960}, {"MR", 1960}, {"GH", 1957}, {"NG", 1960},
                               {"TD", 1960}, {"GA", 1960}, {"CG", 1960}, {"CF", 1960}, {"RW", 1962},
                               {"BI", 1962}, {"DJ", 1977}, {"MG", 1960}, {"DZ", 1962}, {"TN", 1956}};
    for (auto r : independent) {
        const Country& k = country(r.code);
        // For each listed country, the stored text must match independence() built from its
        // article, month, day and this year.
        EXPECT_EQ(k.Day.Text, independence(k.The, k.Day.Month, k.Day.Day, r.year).Text) << r.code;
    }
    int none = 0;
    for (const auto& k : countries()) none += k.Day.Text.empty();
    // Exactly six rows have no national-day text.
    EXPECT_EQ(none, 6);
    EXPECT_EQ(country("BJ").Day.Text, "Aujourd'hui, le Bénin fête son indépendance, proclamée le 1er août 1960.");
    EXPECT_EQ(country("DJ").Day.Text, "Aujourd'hui, Djibouti fête son indépendance, proclamée le 27 juin 1977.");
    EXPECT_EQ(country("BE").Day.Month, 7);
    EXPECT_EQ(country("BE").Day.Day, 21);
    EXPECT_NE(country("BE").Day.Text.find("21 juillet 1831"), std::string::npos);
}

// A lowercase code finds its row, while an unknown or empty code gives null.
TEST(Countries, LookupIgnoresCase) {
    EXPECT_EQ(countryByCode("sn")->Name, "Sénégal");
    EXPECT_EQ(countryByCode("XX"), nullptr);
    EXPECT_EQ(countryByCode(""), nullptr);
}

// Accents are folded for sorting, so Bénin comes after Belgique and États-Unis sorts among the
// E's.
TEST(Countries, SortedByNameWithAccentsFolded) {
    auto sorted = countriesByName();
    ASSERT_EQ(sorted.size(), 38u);
    std::vector<std::string> first, last;
    for (int i = 0; i < 4; ++i) first.push_back(sorted[i]->Name);
    for (std::size_t i = sorted.size() - 3; i < sorted.size(); ++i) last.push_back(sorted[i]->Name);
    EXPECT_EQ(first, (std::vector<std::string>{"Algérie", "Allemagne", "Belgique", "Bénin"}));
    EXPECT_EQ(last, (std::vector<std::string>{"Tchad", "Togo", "Tunisie"}));
    auto pos = [&](const char* name) {
        return std::find_if(sorted.begin(), sorted.end(), [&](auto* k) { return k->Name == name; }) - sorted.begin();
    };
    EXPECT_LT(pos("Côte d'Ivoire"), pos("Djibouti"));
    EXPECT_LT(pos("Espagne"), pos("États-Unis"));
    EXPECT_LT(pos("États-Unis"), pos("France"));
}

TEST(Countries, MoneyWording) {
    struct row { const char* code; std::string text; std::string expected; };
    // "1" followed by six groups of "000" is 10^18, the value at which large amounts saturate.
    std::string largest = "1";
    for (int i = 0; i < 6; ++i) largest += nbsp + "000";
    // Worked amounts: for CI, 100 gives 50 000 FCFA; for GN, 1200 gives 12 000 000; for CA, 760
    // gives 1 140 $; for TN, 100 gives 300 dinars. With no country the number is kept and followed
    // by €. Placeholders that are empty, single-braced or not made of digits are left unchanged.
    const row rows[] = {
        {"CI", "{{100}}", "50" + nbsp + "000" + nbsp + "FCFA"},
        {"CI", "{{760}}", "380" + nbsp + "000" + nbsp + "FCFA"},
        {"CI", "{{10}}", "5" + nbsp + "000" + nbsp + "FCFA"},
        {"CI", "Mets {{20}} de côté.", "Mets 10" + nbsp + "000" + nbsp + "FCFA de côté."},
        {"GN", "{{1200}}", "12" + nbsp + "000" + nbsp + "000" + nbsp + "francs guinéens"},
        {"CA", "{{760}}", "1" + nbsp + "140" + nbsp + "$"},
        {"CA", "{{1}}", "2" + nbsp + "$"},
        {"TN", "{{100}}", "300" + nbsp + "dinars"},
        {"", "{{100}} puis {{5}}", "100" + nbsp + "€ puis 5" + nbsp + "€"},
        {"", "{{}} {100} {{1a}} {{7}", "{{}} {100} {{1a}} {{7}"},
        // Twenty digits and more saturate instead of wrapping to a negative amount.
        {"", "{{99999999999999999999}}", largest + nbsp + "€"},
        {"CI", "{{" + std::string(400, '9') + "}}", largest + nbsp + "FCFA"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " " + r.text);
        // An empty code stands for no country, so null is passed.
        EXPECT_EQ(localizeMoney(r.text, *r.code ? countryByCode(r.code) : nullptr), r.expected);
    }
}

// Rounding keeps three significant digits and rounds halves up: 12345.5 gives 12300, 999.5 gives
// 1000 and 999.4 gives 999.
TEST(Countries, RoundNiceKeepsThreeSignificantDigits) {
    struct row { double x; std::int64_t expected; };
    for (auto r : {row{12345.5, 12300}, row{999.5, 1000}, row{1.5, 2}, row{999.4, 999}, row{1140, 1140},
                   row{50000, 50000}, row{123456789, 123000000}}) {
        EXPECT_EQ(roundNice(r.x), r.expected) << r.x;
    }
    EXPECT_EQ(groupDigits(roundNice(999.5)), "1" + nbsp + "000");
    EXPECT_EQ(groupDigits(999), "999");
    EXPECT_EQ(groupDigits(380000), "380" + nbsp + "000");
    // Values above 10^18, infinity included, saturate at 10^18.
    EXPECT_EQ(roundNice(1e19), 1'000'000'000'000'000'000);
    EXPECT_EQ(roundNice(std::numeric_limits<double>::infinity()), 1'000'000'000'000'000'000);
    // The minus sign stays in front, and all 19 digits are grouped in threes.
    EXPECT_EQ(groupDigits(INT64_MIN), "-9" + nbsp + "223" + nbsp + "372" + nbsp + "036" + nbsp + "854" + nbsp + "775" +
                                          nbsp + "808");
}

// zoneOverride takes the offset in seconds. MA accepts +1 and 0 hours, CA accepts -5 and -4, and
// CA rejects -8.
TEST(Countries, LivesInComparesTheZoneOffset) {
    struct row { const char* code; int hours; bool lives; };
    for (auto r : {row{"MA", 1, true}, row{"MA", 0, true}, row{"MA", 2, false}, row{"CA", -5, true},
                   row{"CA", -4, true}, row{"CA", -8, false}, row{"ML", 0, true}}) {
        testing::zoneOverride zone(r.hours * 3600);
        EXPECT_EQ(country(r.code).livesIn(now()), r.lives) << r.code << " " << r.hours;
    }
}

// A known configured code wins whatever its case. An unknown configured code falls back on
// detection, and a detected code outside the table leaves both fields empty.
TEST(Countries, HomeCountryIsConfiguredElseDetected) {
    struct row {
        const char* configured;
        const char* detected;
        const char* home;      // "" for none
        const char* detectedCode;  // the detected country in the table, "" for none
    } rows[] = {
        {"", "ml", "ML", "ML"},
        {"FR", "ml", "FR", "ML"},
        {"fr", "", "FR", ""},
        {"ZZ", "ML", "ML", "ML"},  // an unknown configured code falls back on detection
        {"", "JP", "", ""},        // a detected code outside the table counts as none
        {"", "", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.configured) + " / " + r.detected);
        audience who = makeAudience(r.configured, "", r.detected);
        EXPECT_EQ(who.home ? who.home->Code : "", r.home);
        EXPECT_EQ(who.detected ? who.detected->Code : "", r.detectedCode);
    }
}

// A job is kept only if it is a known id; anything else becomes empty.
TEST(Countries, OnlyAKnownJobIsKept) {
    EXPECT_EQ(makeAudience("", "soins", "").job, "soins");
    EXPECT_EQ(makeAudience("", "pilote", "").job, "");
    EXPECT_EQ(makeAudience("", "", "").job, "");
}

TEST(Countries, DetectedCodeIsUpperCase) {
    testing::detectedCountryOverride japan("jp");
    // The override answers "jp", and detectedCountry returns it upper-cased.
    EXPECT_EQ(detectedCountry(now()), "JP");
}

TEST(Countries, DetectionIsCachedForFiveSecondsOfTheGivenClock) {
    std::atomic<int> calls{0};
    std::string answer = "sn";
    setCountryDetector([&] {
        ++calls;
        return answer;
    });
    const instant t0 = utcInstant(2026, 3, 2, 9, 0, 0);
    // Ten calls spread over 0 to 3.6 s share one detection.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(detectedCountry(t0 + std::chrono::milliseconds(400 * i)), "SN");
    EXPECT_EQ(calls.load(), 1);
    answer = "ml";
    EXPECT_EQ(detectedCountry(t0 + 4999ms), "SN") << "still within 5 s of the detection";
    // Exactly 5 s after the detection already counts as expired.
    EXPECT_EQ(detectedCountry(t0 + 5s), "ML") << "detected again once 5 s of the given clock have passed";
    EXPECT_EQ(calls.load(), 2);
    answer = "ci";
    // A time earlier than the cached detection also triggers a new one.
    EXPECT_EQ(detectedCountry(t0 + 5s - 1min), "CI") << "a clock set back detects again";
    EXPECT_EQ(calls.load(), 3);
    // Clears the counting detector installed above.
    setCountryDetector(nullptr);
}

TEST(Countries, SunPlaceNeedsABelievableClock) {
    // Home is CA and the detected country is SN.
    const audience who = makeAudience("CA", "", "SN");
    {
        testing::zoneOverride zone(-5 * 3600);
        EXPECT_EQ(sunPlace(now(), who)->Code, "CA");
    }
    {
        testing::zoneOverride zone(0);
        // At offset 0 CA's clock does not match, so the detected SN is used.
        EXPECT_EQ(sunPlace(now(), who)->Code, "SN") << "home clock not believable, detected country is";
    }
    {
        testing::zoneOverride zone(-8 * 3600);
        // At -8 hours neither country matches, so there is no place.
        EXPECT_EQ(sunPlace(now(), who), nullptr);
    }
}

}  // namespace countries_test
}  // namespace kalmeo
