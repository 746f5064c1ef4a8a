/*
 * Checks that loading the config file fills in defaults, sanitising brings values into range, and
 * a bad file gives defaults without being rewritten. It also checks that saving writes an exact
 * text layout, that audienceOf combines settings with a rate-limited country detector, and that
 * configWatcher reports each file change once. The ConfigTest fixture gives each test a scratch
 * directory and an empty detected country. loadFrom writes raw text to the config path before
 * loading it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "base/files.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"
#include "scheduling/config.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace config_test {

namespace fs = std::filesystem;

// The exact bytes written when no file exists: two-space indent, keys in this order and a final
// newline. The quiz themes here lack "pays" and "metier", which sanitising adds.
const char* const defaultFile = R"({
  "intervalle_min_minutes": 30,
  "intervalle_max_minutes": 60,
  "duree_pause_minutes": 5,
  "avertissement_secondes": 60,
  "autoriser_passer": true,
  "themes": {
    "citations": true,
    "decouverte": true,
    "developpement": true,
    "entrepreneuriat": true,
    "finance": true,
    "mouvement": true,
    "perso": true,
    "proverbes": true
  },
  "mes_messages": [],
  "quiz": "pause",
  "themes_quiz": {
    "afrique": true,
    "code": false,
    "culture": true,
    "informatique": false,
    "numerique": true,
    "sante": true
  },
  "personnage": true,
  "fond": "paysage",
  "mode_reunion": true,
  "pays": "",
  "metier": "",
  "verifier_mises_a_jour": true,
  "pause_naturelle": true,
  "horaires_actifs": false,
  "horaires": {
    "lun": [
      "08:00-12:00",
      "13:30-18:00"
    ],
    "mar": [
      "08:00-12:00",
      "13:30-18:00"
    ],
    "mer": [
      "08:00-12:00",
      "13:30-18:00"
    ],
    "jeu": [
      "08:00-12:00",
      "13:30-18:00"
    ],
    "ven": [
      "08:00-12:00",
      "13:30-18:00"
    ],
    "sam": [],
    "dim": []
  },
  "son_fin": true,
  "son_debut": false
}
)";

class ConfigTest : public ::testing::Test {
protected:
    testing::scratchDir dir;
    // Forcing the detected country empty keeps the machine's own country out of loaded and
    // sanitised values.
    testing::detectedCountryOverride noCountry{""};

    Config loadFrom(const std::string& text) {
        // An atomic save makes the whole text present before loadConfig reads it.
        EXPECT_TRUE(saveFileAtomic(configPath(dir.path()), text).ok());
        return loadConfig(dir.path());
    }
    std::string fileBytes() { return readFile(configPath(dir.path())).bytes; }
};

TEST_F(ConfigTest, MissingFileWritesTheDefaultsBeforeSanitising) {
    Config c = loadConfig(dir.path());
    // The defaults are written unsanitised, while the returned config is sanitised, so it has the
    // extra quiz themes the file lacks.
    EXPECT_EQ(fileBytes(), defaultFile);
    EXPECT_TRUE(c.QuizThemes->at("pays"));
    EXPECT_TRUE(c.QuizThemes->at("metier"));
    EXPECT_FALSE(c.QuizThemes->at("informatique"));
    EXPECT_FALSE(c.QuizThemes->at("code"));
    EXPECT_EQ(c.Categories->size(), 8u);
}

TEST_F(ConfigTest, AbsentKeysKeepTheirDefaults) {
    Config c = loadFrom(R"({"intervalle_min_minutes": 45})");
    // Every key but the one in the file must equal the sanitised defaults.
    Config expected = sanitized(defaultConfig());
    expected.IntervalMin = 45;
    EXPECT_EQ(c, expected);
    EXPECT_EQ(c.IntervalMax, 60);
}

TEST_F(ConfigTest, KeysMatchWithoutRegardToCaseAndUnknownKeysAreIgnored) {
    // Keys match in any case, an unknown key is skipped, and "passer" is kept as given.
    Config c = loadFrom(R"({"Intervalle_Min_Minutes": 40, "inconnu": [1, 2], "QUIZ": "passer"})");
    EXPECT_EQ(c.IntervalMin, 40);
    EXPECT_EQ(c.Quiz, "passer");
}

TEST_F(ConfigTest, MinimumAboveMaximumGivesAFixedInterval) {
    Config c = loadFrom(R"({"intervalle_min_minutes": 50, "intervalle_max_minutes": 20})");
    EXPECT_EQ(c.IntervalMin, 50);
    EXPECT_EQ(c.IntervalMax, 50);
    // With the maximum raised to equal the minimum, every draw is exactly 50 minutes.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(randomInterval(c), 50min);
}

TEST_F(ConfigTest, RandomIntervalStaysBetweenTheBounds) {
    Config c = sanitized(defaultConfig());
    for (int i = 0; i < 200; ++i) {
        duration d = randomInterval(c);
        // Draws fall from the minimum up to, but not including, the maximum.
        ASSERT_GE(d, 30min);
        ASSERT_LT(d, 60min);
    }
}

TEST(ConfigSanitized, BringsValuesBackIntoRange) {
    testing::detectedCountryOverride noCountry("");
    struct row {
        const char* json;
        void (*check)(const Config&);
    };
    // Each row decodes one JSON text and checks a single sanitised field against the defaults.
    const row rows[] = {
        {R"({"intervalle_min_minutes": 0})", [](const Config& c) { EXPECT_EQ(c.IntervalMin, 30); }},
        {R"({"intervalle_min_minutes": -3})", [](const Config& c) { EXPECT_EQ(c.IntervalMin, 30); }},
        {R"({"duree_pause_minutes": 0})", [](const Config& c) { EXPECT_EQ(c.BreakMinutes, 5); }},
        {R"({"avertissement_secondes": -1})", [](const Config& c) { EXPECT_EQ(c.WarnSeconds, 0); }},
        {R"({"avertissement_secondes": 100000})", [](const Config& c) { EXPECT_EQ(c.WarnSeconds, 3600); }},
        {R"({"avertissement_secondes": 600})", [](const Config& c) { EXPECT_EQ(c.WarnSeconds, 600); }},
        {R"({"intervalle_min_minutes": 1e9, "intervalle_max_minutes": 5})",
         [](const Config& c) {
             // Intervals are capped at 1440 minutes, one day, and the maximum is then raised to
             // the minimum.
             EXPECT_EQ(c.IntervalMin, 1440);
             EXPECT_EQ(c.IntervalMax, 1440);
         }},
        {R"({"intervalle_min_minutes": 480, "intervalle_max_minutes": 1e300})",
         [](const Config& c) {
             // A huge maximum is capped at 1440 while a valid minimum is kept.
             EXPECT_EQ(c.IntervalMin, 480);
             EXPECT_EQ(c.IntervalMax, 1440);
         }},
        {R"({"duree_pause_minutes": 2e8})", [](const Config& c) { EXPECT_EQ(c.BreakMinutes, 120); }},
        {R"({"duree_pause_minutes": 60})", [](const Config& c) { EXPECT_EQ(c.BreakMinutes, 60); }},
        {R"({"themes": {"finance": false}})",
         [](const Config& c) {
             // A themes object changes only the keys it names: finance goes off and the other
             // seven stay on.
             EXPECT_FALSE(c.Categories->at("finance"));
             EXPECT_EQ(std::count_if(c.Categories->begin(), c.Categories->end(), [](auto& e) { return e.second; }),
                       7);
         }},
        {R"({"themes": {"autre": true}})", [](const Config& c) { EXPECT_TRUE(c.Categories->at("autre")); }},
        {R"({"themes_quiz": null})",
         [](const Config& c) {
             // A null map falls back to all eight quiz themes switched on.
             EXPECT_EQ(c.QuizThemes->size(), 8u);
             for (auto& [id, on] : *c.QuizThemes) EXPECT_TRUE(on) << id;
         }},
        {R"({"themes_quiz": {"culture": false}})",
         [](const Config& c) {
             // Keys not named keep their default, so code stays off and pays is added as on.
             EXPECT_FALSE(c.QuizThemes->at("culture"));
             EXPECT_FALSE(c.QuizThemes->at("code"));
             EXPECT_TRUE(c.QuizThemes->at("pays"));
         }},
        {R"({"mes_messages": ["  Respire.  ", "   ", "\tBois\n", null]})",
         [](const Config& c) { EXPECT_EQ(*c.Custom, (std::vector<std::string>{"Respire.", "Bois"})); }},
        {R"({"mes_messages": null})", [](const Config& c) { EXPECT_TRUE(c.Custom && c.Custom->empty()); }},
        {R"({"quiz": "Pause"})", [](const Config& c) { EXPECT_EQ(c.Quiz, "pause"); }},
        {R"({"quiz": "non"})", [](const Config& c) { EXPECT_EQ(c.Quiz, "non"); }},
        {R"({"fond": "plage"})", [](const Config& c) { EXPECT_EQ(c.Decor, "paysage"); }},
        {R"({"fond": "ciel"})", [](const Config& c) { EXPECT_EQ(c.Decor, "ciel"); }},
        {R"({"pays": "sn"})", [](const Config& c) { EXPECT_EQ(c.Country, "SN"); }},
        {R"({"pays": "XX"})", [](const Config& c) { EXPECT_EQ(c.Country, ""); }},
        {R"({"metier": "Compta"})", [](const Config& c) { EXPECT_EQ(c.Job, ""); }},
        {R"({"metier": "soins"})", [](const Config& c) { EXPECT_EQ(c.Job, "soins"); }},
        {R"({"personnage": null, "verifier_mises_a_jour": false})",
         [](const Config& c) {
             // A null value keeps the default, here on, while an explicit false is honoured.
             EXPECT_TRUE(c.Character);
             EXPECT_FALSE(c.CheckUpdates);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.json);
        // Decoding and sanitising are called separately, so each row checks sanitising alone.
        auto decoded = decodeConfig(r.json);
        ASSERT_TRUE(decoded.ok()) << decoded.message();
        r.check(sanitized(*decoded));
    }
}

TEST_F(ConfigTest, InvalidJsonGivesDefaultsAndLeavesTheFileAlone) {
    const std::string broken = "{\"intervalle_min_minutes\": 45,,}";
    Config c = loadFrom(broken);
    EXPECT_EQ(c, sanitized(defaultConfig()));
    // Unparsable text yields the defaults and the file is left as it was, not overwritten.
    EXPECT_EQ(fileBytes(), broken);
}

TEST_F(ConfigTest, AWrongTypeThrowsThePartlyDecodedRecordAway) {
    for (const char* text : {R"({"intervalle_min_minutes": 45, "quiz": 5})", R"({"intervalle_min_minutes": 45,
        "themes": {"finance": "non"}})", R"({"intervalle_min_minutes": 45, "mes_messages": "un"})", "[1, 2]"}) {
        SCOPED_TRACE(text);
        Config c = loadFrom(text);
        // One field of the wrong type, or an array at the top, discards the whole record. The
        // valid 45 is therefore lost and the default 30 returned.
        EXPECT_EQ(c.IntervalMin, 30);
        EXPECT_EQ(fileBytes(), text);
    }
}

TEST_F(ConfigTest, SavedFileHasExactFormatAndRoundTrips) {
    Config c = sanitized(defaultConfig());
    c.IntervalMin = 12.5;
    c.Custom = std::vector<std::string>{"<b>Pause</b> & café"};
    c.Country = "ML";
    ASSERT_TRUE(saveConfig(c, dir.path()).ok());
    std::string bytes = fileBytes();
    // A fractional minute count is kept as 12.5, and <, > and & are written unescaped.
    EXPECT_NE(bytes.find("\"intervalle_min_minutes\": 12.5,"), std::string::npos);
    EXPECT_NE(bytes.find("\"mes_messages\": [\n    \"<b>Pause</b> & café\"\n  ],"), std::string::npos);
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_EQ(loadConfig(dir.path()), c);
}

TEST_F(ConfigTest, AudienceOfTheSettingsWithTheCountryDetectedAtTheGivenInstant) {
    std::atomic<int> calls{0};
    // Counts its calls and answers "sn" only on the first, so which country appears shows whether
    // detection ran again.
    setCountryDetector([&] {
        ++calls;
        return std::string(calls == 1 ? "sn" : "ci");
    });
    const instant t0 = utcInstant(2026, 3, 2, 9, 0, 0);
    Config c = loadFrom(R"({"pays": "ml", "metier": "soins"})");
    audience who = audienceOf(c, t0);
    ASSERT_NE(who.home, nullptr);
    EXPECT_EQ(who.home->Code, "ML");
    EXPECT_EQ(who.detected->Code, "SN");
    EXPECT_EQ(who.job, "soins");

    c = loadFrom(R"({})");
    who = audienceOf(c, t0 + 1s);
    // At t0+1s no new detection ran, since the first answer is still used.
    EXPECT_EQ(who.home->Code, "SN") << "none configured: the detected one, detected at most every 5 s";
    EXPECT_EQ(who.job, "");
    who = audienceOf(c, t0 + 6s);
    EXPECT_EQ(who.home->Code, "CI") << "the injected instant, not the real clock, decides when to detect again";
    // The detector captures a local counter, so it is cleared before the test returns.
    setCountryDetector(nullptr);
}

TEST_F(ConfigTest, WatcherAnswersOncePerModification) {
    configWatcher w(configPath(dir.path()));
    EXPECT_FALSE(w.changed()) << "no file yet";
    ASSERT_TRUE(saveConfig(sanitized(defaultConfig()), dir.path()).ok());
    // Each write is reported once; a second call without a change gives false.
    EXPECT_TRUE(w.changed());
    EXPECT_FALSE(w.changed());
    ASSERT_TRUE(saveConfig(sanitized(defaultConfig()), dir.path()).ok());
    // A clock set backwards still counts: only equality matters.
    fs::last_write_time(configPath(dir.path()), fs::file_time_type::clock::now() - 48h);
    EXPECT_TRUE(w.changed());
    EXPECT_FALSE(w.changed());
    fs::remove(configPath(dir.path()));
    // A removed file reports no change.
    EXPECT_FALSE(w.changed());
}

TEST_F(ConfigTest, NaturalPauseKeyRoundTrips) {
    EXPECT_TRUE(loadFrom(R"({"intervalle_min_minutes": 45})").NaturalPause) << "a file without the key reads as on";
    Config off = loadFrom(R"({"pause_naturelle": false})");
    EXPECT_FALSE(off.NaturalPause);
    ASSERT_TRUE(saveConfig(off, dir.path()).ok());
    EXPECT_NE(fileBytes().find("  \"verifier_mises_a_jour\": true,\n  \"pause_naturelle\": false,\n"),
              std::string::npos)
        << "saved after the other keys";
    EXPECT_FALSE(loadConfig(dir.path()).NaturalPause);
    // The wrong type throws the record away, so the minimum is back to 30 and the flag keeps its
    // default.
    Config wrong = loadFrom(R"({"intervalle_min_minutes": 45, "pause_naturelle": "non"})");
    EXPECT_EQ(wrong.IntervalMin, 30) << "a value of the wrong type throws the record away";
    EXPECT_TRUE(wrong.NaturalPause);
    EXPECT_FALSE(sanitized(off).NaturalPause);
}

TEST_F(ConfigTest, ChimeKeys) {
    Config c = loadFrom(R"({"intervalle_min_minutes": 45})");
    EXPECT_TRUE(c.EndChime) << "a file without the keys rings at the end";
    EXPECT_FALSE(c.StartChime) << "and not at the start";
    c.EndChime = false;
    c.StartChime = true;
    ASSERT_TRUE(saveConfig(c, dir.path()).ok());
    // The two chime keys come after the working hours, and the file ends without a comma before
    // the closing brace.
    EXPECT_NE(fileBytes().find("  },\n  \"son_fin\": false,\n  \"son_debut\": true\n}\n"), std::string::npos)
        << "saved after the working hours";
    EXPECT_EQ(loadConfig(dir.path()), c);
    Config wrong = loadFrom(R"({"intervalle_min_minutes": 45, "son_debut": "oui"})");
    EXPECT_EQ(wrong.IntervalMin, 30) << "a value of the wrong type throws the record away";
    // With the record discarded, the start chime keeps its default, off.
    EXPECT_FALSE(wrong.StartChime);
}

TEST(ConfigDir, EndsWithKalmeo) {
    // The config directory is named Kalmeo and the file inside it is config.json.
    EXPECT_EQ(configDir().filename(), "Kalmeo");
    EXPECT_EQ(configPath(configDir()).filename(), "config.json");
}

}  // namespace config_test
}  // namespace kalmeo
