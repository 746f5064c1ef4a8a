/*
 * Tests the settings server end to end over loopback HTTP. Each test starts a server on a scratch
 * data folder with fakeHost and fakeInstall, sends raw requests under the server's token prefix
 * with the listener address as Host, and checks the status, headers, body, files on disk and calls
 * the fakes recorded. The tests cover access checks (token, Host, cross-site headers, deadlines),
 * the state document, config saves (sanitizing, revisions, size limits, concurrency), install and
 * autostart actions, backdrop uploads, and the embedded page, icon, fonts, chimes and licences.
 * The fixture passes an empty clock and forces the detected country to "SN" for its whole life.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <thread>

#include "base/assets.hpp"
#include "base/chime.hpp"
#include "base/files.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"
#include "content/questions.hpp"
#include "http_client.hpp"
#include "panel/licences_page.hpp"
#include "panel/settings_server.hpp"
#include "panel/settings_state.hpp"
#include "quiz/progress.hpp"
#include "render/backdrop_store.hpp"
#include "render/ico.hpp"
#include "render/picture_codec.hpp"
#include "scheduling/config.hpp"
#include "settings_fakes.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace settings_server_test {

namespace fs = std::filesystem;
using testing::roundTrip;
using testing::fakeHost;
using testing::fakeInstall;
using testing::requestText;

// Fills a gradient so the encoder gets real content; x * 255 / w stays below 255 because x < w.
// Alpha is fully opaque. If encoding fails, the test fails and an empty string is returned.
std::string jpegPicture(int w, int h) {
    rgbaImage pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pic.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = 120;
            p[3] = 255;
        }
    auto bytes = encodeJPEG(pic, 90);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : std::string();
}

// The start of a PNG file: signature and header chunk of a picture of that size.
std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    // Writes big-endian, as PNG requires for chunk lengths and sizes.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The chunk type followed by width, height and the five remaining header bytes, which makes 4
    // + 4 + 5 = 13 data bytes, matching the length written before it.
    std::string chunk = "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // The chunk needs its PNG CRC-32 over type and data, computed here bit by bit. `0u - (crc &
    // 1u)` is all ones only when the low bit is set, so the polynomial is applied only then.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : chunk) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The CRC is complemented at the end. No pixel data follows, so the server can refuse on the
    // header's size alone.
    return "\x89PNG\r\n\x1a\n" + be32(13) + chunk + be32(~crc);
}

// Keys are read in stored order, so tests can check the order of the keys and not just the set.
std::vector<std::string> keysOf(const ojson& o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    return keys;
}

class SettingsServerTest : public ::testing::Test {
protected:
    // The update store's callback returns no value. The empty clock argument leaves the server to
    // its own default.
    void SetUp() override {
        store = std::make_unique<updateStore>(
            updatePath(dir.path()), [] { return std::optional<std::string>(); }, site);
        auto s = startSettingsServer(host, install, {dir.path(), store.get(), {}, site});
        ASSERT_TRUE(s.ok()) << s.message();
        server = std::move(*s);
    }
    // The server is stopped here, while the fakes and the store it calls are still alive.
    void TearDown() override {
        server.reset();
    }

    httpResponse send(std::string_view method, std::string_view path, std::string_view body = {}) {
        return roundTrip(server->address(),
                        requestText(method, server->prefix() + std::string(path), server->address(), body));
    }
    // Parses without exceptions; invalid JSON gives a discarded value, so later checks fail
    // instead of throwing.
    ojson stateDoc() {
        auto res = send("GET", "/api/state");
        EXPECT_EQ(res.status, 200) << res.body;
        return ojson::parse(res.body, nullptr, false);
    }
    // Reads the file directly rather than through the server, so tests see what was actually
    // saved. A file that fails to decode yields a default Config along with a failed expectation.
    Config storedConfig() {
        auto file = readFile(configPath(dir.path()));
        auto cfg = decodeConfig(file.bytes);
        EXPECT_TRUE(cfg.ok());
        return cfg.ok() ? *cfg : Config{};
    }
    // The ASSERT only leaves this helper on failure; the test then goes on with the failure
    // recorded.
    void writeConfig(const Config& c) { ASSERT_TRUE(saveConfig(c, dir.path()).ok()); }

    testing::scratchDir dir;
    testing::detectedCountryOverride detected{"SN"};
    fakeHost host;
    fakeInstall install;
    std::string site = "http://site.exemple";
    std::unique_ptr<updateStore> store;
    std::unique_ptr<settingsServer> server;
};

// The URL is loopback IPv4 with the port, 32 lowercase hex digits and a trailing slash. A second
// server gets its own port and its own token.
TEST_F(SettingsServerTest, UrlHoldsTheListenerAddressAndAFreshToken) {
    EXPECT_TRUE(std::regex_match(server->url, std::regex(R"(http://127\.0\.0\.1:[0-9]+/[0-9a-f]{32}/)")))
        << server->url;
    EXPECT_EQ(server->url, "http://" + server->address() + server->prefix() + "/");
    auto other = startSettingsServer(host, install, {dir.path(), store.get(), {}, site});
    ASSERT_TRUE(other.ok());
    EXPECT_NE((*other)->prefix(), server->prefix());
    EXPECT_NE((*other)->address(), server->address());
}

TEST_F(SettingsServerTest, OnlyTheListenerAddressIsAcceptedAsHost) {
    std::string port = server->address().substr(server->address().find(':') + 1);
    std::string target = server->prefix() + "/api/state";
    for (std::string h : {"localhost:" + port, std::string("127.0.0.1"), "127.0.0.1:" + port + "0", "[::1]:" + port,
                          "127.0.0.2:" + port, "kalmeo.exemple:" + port, "127.0.0.1:" + port + ".", std::string()}) {
        auto res = roundTrip(server->address(), requestText("GET", target, h));
        EXPECT_EQ(res.status, 403) << "Host: " << h;
        EXPECT_EQ(res.body, "interdit") << "Host: " << h;
    }
    // requestText adds one Host line and the extra headers add a second one; the duplicate is
    // refused.
    auto twice = roundTrip(server->address(),
                          requestText("GET", target, server->address(), {}, "Host: " + server->address() + "\r\n"));
    EXPECT_EQ(twice.status, 403);
    // A refused request changes nothing, even with a valid body.
    writeConfig(defaultConfig());
    auto put = roundTrip(server->address(), requestText("PUT", server->prefix() + "/api/config", "localhost:" + port,
                                                       R"({"intervalle_min_minutes": 7})"));
    EXPECT_EQ(put.status, 403);
    // 30 is the default interval, so the refused PUT was never applied.
    EXPECT_EQ(storedConfig().IntervalMin, 30);
    // The same target with the right Host still works, so the refusals above came from the Host
    // alone.
    EXPECT_EQ(roundTrip(server->address(), requestText("GET", target, server->address())).status, 200);
}

// Every file under the data folder with its bytes.
std::map<std::string, std::string> folderSnapshot(const fs::path& dir) {
    // Folders get a placeholder value, so a new empty folder also changes the snapshot.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[pathToUtf8(e.path())] = e.is_regular_file() ? readFile(e.path()).bytes : "(dossier)";
    return out;
}

// A page from another site that learned the token can make the browser send
// requests without a preflight; the browser names their origin, and they are refused.
TEST_F(SettingsServerTest, RequestsFromAnotherSiteAreRefusedAndChangeNothing) {
    struct route {
        const char* method;
        const char* path;
        std::string body;
    };
    // Every route that changes something, plus the read routes. The upload body is a real JPEG, so
    // a refusal cannot come from a bad picture.
    const route routes[] = {
        {"PUT", "/api/config", R"({"intervalle_min_minutes": 1})"},
        {"PUT", "/api/autostart", R"({"Enabled": true})"},
        {"POST", "/api/test", ""},
        {"POST", "/api/install", R"({"Desktop": true, "Autostart": true})"},
        {"PUT", "/api/desktop", R"({"Enabled": true})"},
        {"POST", "/api/uninstall", ""},
        {"POST", "/api/mise-a-jour/page", ""},
        {"POST", "/api/fonds", jpegPicture(64, 40)},
        {"DELETE", "/api/fonds/0123456789abcdef", ""},
        {"POST", "/api/apprendre/reponse", R"({"id": "0123456789abcdef", "choix": 0})"},
        {"GET", "/api/apprendre/question", ""},
        {"GET", "/api/state", ""},
        {"GET", "/api/rythme?jours=7", ""},
        {"DELETE", "/api/rythme", ""},
    };
    const std::string own = "http://" + server->address();
    // Refused combinations include a same-site fetch header, which covers another port of this
    // machine. They also include "null" and localhost origins, the panel's own origin when the
    // fetch header says cross-site, and a foreign origin that claims same-origin.
    const std::string hostile[] = {
        "Origin: http://site-malveillant.exemple\r\nSec-Fetch-Site: cross-site\r\n",
        "Sec-Fetch-Site: cross-site\r\n",
        "Sec-Fetch-Site: same-site\r\n",  // another port of this machine
        "Origin: http://site-malveillant.exemple\r\n",
        "Origin: null\r\n",
        "Origin: http://localhost:" + server->address().substr(server->address().rfind(':') + 1) + "\r\n",
        "Origin: " + own + "\r\nSec-Fetch-Site: cross-site\r\n",
        "Origin: http://site-malveillant.exemple\r\nSec-Fetch-Site: same-origin\r\n",
    };
    writeConfig(defaultConfig());
    const auto before = folderSnapshot(dir.path());
    for (const route& r : routes)
        for (const std::string& headers : hostile) {
            SCOPED_TRACE(std::string(r.method) + " " + r.path + " with " + headers);
            auto res = roundTrip(server->address(), requestText(r.method, server->prefix() + r.path,
                                                                server->address(), r.body, headers));
            EXPECT_EQ(res.status, 403);
            EXPECT_EQ(res.body, "interdit");
        }
    // Nothing under the data folder changed and no fake was called, so no refused request reached
    // its handler.
    EXPECT_EQ(folderSnapshot(dir.path()), before);
    EXPECT_TRUE(host.autostartCalls.empty());
    EXPECT_EQ(host.testBreaks.load() + host.quits.load() + host.stops.load(), 0);
    EXPECT_TRUE(install.installs.empty());
    EXPECT_EQ(install.uninstalls.load() + install.launches.load(), 0);
    EXPECT_TRUE(install.opened.empty());
    EXPECT_TRUE(install.autostartFor.empty());

    // The panel's own page, a window opening the address, and tools keep working.
    for (const std::string& headers :
         {"Origin: " + own + "\r\nSec-Fetch-Site: same-origin\r\n", std::string("Sec-Fetch-Site: same-origin\r\n"),
          std::string("Sec-Fetch-Site: none\r\n"), std::string()}) {
        SCOPED_TRACE(headers);
        auto res = roundTrip(server->address(),
                             requestText("POST", server->prefix() + "/api/test", server->address(), "", headers));
        EXPECT_EQ(res.status, 204) << res.body;
        auto put = roundTrip(server->address(), requestText("PUT", server->prefix() + "/api/config", server->address(),
                                                            R"({"intervalle_min_minutes": 12})", headers));
        EXPECT_EQ(put.status, 200) << put.body;
        auto page = roundTrip(server->address(), requestText("GET", server->prefix() + "/", server->address(), "",
                                                             headers));
        EXPECT_EQ(page.status, 200);
    }
    // Four accepted header sets give four test breaks; the last PUT left the interval at 12.
    EXPECT_EQ(host.testBreaks.load(), 4);
    EXPECT_EQ(storedConfig().IntervalMin, 12);
}

// Folders where the data files should be hold no data: the panel still answers.
TEST_F(SettingsServerTest, DataFilesReplacedByFoldersCountAsMissing) {
    // A folder with a child in it stands where each data file goes.
    for (const char* name : {"config.json", "progression.json", "quiz_historique.json", "mise-a-jour.json"})
        fs::create_directories(dir.path() / name / "dedans");
    // Reads fall back to defaults: interval 30 and no answers recorded.
    ojson doc = stateDoc();
    EXPECT_EQ(doc["config"]["intervalle_min_minutes"], 30);
    EXPECT_EQ(doc["progression"]["reponses"], 0);
    EXPECT_EQ(send("GET", "/api/apprendre/question?theme=sante").status, 200);
    EXPECT_EQ(send("PUT", "/api/config", "{}").status, 500) << "a folder cannot be replaced by a file";
}

TEST_F(SettingsServerTest, WrongOrMissingTokenIsNotFound) {
    std::string other = "/" + std::string(32, 'a');
    // The uppercase form of the hex token is refused, so the token is compared with case.
    std::string upper = toUpperAscii(server->prefix());
    for (std::string target : {other + "/api/state", std::string("/api/state"), std::string("/"), upper + "/api/state",
                               server->prefix() + "x/api/state", server->prefix()}) {
        auto res = roundTrip(server->address(), requestText("GET", target, server->address()));
        EXPECT_EQ(res.status, 404) << target;
        // The refusal body matches the router's 404 for an unknown path.
        EXPECT_EQ(res.body, "404 page not found") << target;
    }
}

TEST_F(SettingsServerTest, UnknownRoutesAndMethodsGetTheRouterDefaults) {
    // Unknown path gives 404; a known path used with another method gives 405.
    EXPECT_EQ(send("GET", "/api/nothing").status, 404);
    EXPECT_EQ(send("POST", "/api/state").status, 405);
    EXPECT_EQ(send("GET", "/api/config").status, 405);
    EXPECT_EQ(send("GET", "/api/install").status, 405);
}

TEST_F(SettingsServerTest, ServesThePageUncached) {
    auto res = send("GET", "/");
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.header("Content-Type").value_or(""), "text/html; charset=utf-8");
    // no-store keeps the browser from keeping an old copy of the page.
    EXPECT_EQ(res.header("Cache-Control").value_or(""), "no-store");
    EXPECT_NE(res.body.find("<html"), std::string::npos);
}

TEST_F(SettingsServerTest, StateDocumentHasItsKeysInOrder) {
    Config c = defaultConfig();
    // The configured country differs from the detected "SN", so the two fields can be told apart.
    c.Country = "CI";
    writeConfig(c);
    host.autostart = true;
    host.status = "prochaine pause dans 12 min";
    install.installed = true;
    install.exists = true;
    install.desktop = true;

    auto res = send("GET", "/api/state");
    EXPECT_EQ(res.header("Content-Type").value_or(""), "application/json");
    ASSERT_TRUE(res.body.ends_with("}\n"));
    ojson doc = ojson::parse(res.body);
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"config", "revision", "autostart", "status", "categories",
                                                     "quiz_themes", "progression", "install", "pays", "pays_detecte",
                                                     "metiers"}));
    // The revision is that of the sanitized config, the same value a save would compare against.
    EXPECT_EQ(doc["revision"], configRevision(sanitized(c)));
    EXPECT_EQ(doc["config"], ojson::parse(configText(sanitized(c))));
    EXPECT_EQ(doc["autostart"], true);
    // The host's status comes back with its first letter capitalised.
    EXPECT_EQ(doc["status"], "Prochaine pause dans 12 min");
    EXPECT_EQ(doc["pays_detecte"], "SN");
    // store follows isPackaged, which is false here; location is the fake's executable path.
    EXPECT_EQ(doc["install"], ojson::parse(R"({"installed": true, "exists": true, "desktop": true,
        "location": "C:/Users/Élodie/AppData/Local/Programs/Kalmeo/kalmeo.exe", "store": false,
        "version": "1.0.0"})"));
    ASSERT_EQ(doc["categories"].size(), categoryIds.size());
    EXPECT_EQ(keysOf(doc["categories"][0]), (std::vector<std::string>{"id", "label", "cards", "example"}));
    EXPECT_EQ(doc["metiers"]["liste"].size(), jobs().size());
    EXPECT_EQ(doc["metiers"]["themes_techniques"], ojson::parse(R"(["informatique", "code"])"));
}

// No progress file: level 1, with 50 as the next threshold.
TEST_F(SettingsServerTest, ProgressIsReadFromItsFileForEachRequest) {
    ojson fresh = stateDoc()["progression"];
    EXPECT_EQ(fresh["niveau"], 1);
    EXPECT_EQ(fresh["niveau_suivant"], 50);
    // The file is written behind the server's back; the next request shows level 3 for 160 xp, so
    // nothing is cached between requests.
    ASSERT_TRUE(saveFileAtomic(progressPath(dir.path()), R"({"xp": 160, "reponses": 20, "bonnes": 15})").ok());
    ojson later = stateDoc()["progression"];
    EXPECT_EQ(later["niveau"], 3);
    EXPECT_EQ(later["xp"], 160);
    EXPECT_EQ(later["reponses"], 20);
    EXPECT_EQ(later["badges"].size(), fresh["badges"].size());
}

TEST_F(SettingsServerTest, StatusLineStartsWithACapital) {
    struct row {
        const char* given;
        const char* shown;
    } rows[] = {{"en pause", "En pause"}, {"", ""}, {"à 14:05", "à 14:05"}, {"Déjà", "Déjà"}};
    for (const auto& r : rows) {
        {
            // The fake's mutex is taken, because the server reads the status under it from its own
            // thread.
            std::lock_guard lock(host.mu);
            host.status = r.given;
        }
        EXPECT_EQ(stateDoc()["status"], r.shown) << r.given;
    }
}

TEST_F(SettingsServerTest, QuizThemesNameTheHomeCountryAndCountItsQuestions) {
    Config c = defaultConfig();
    c.Country = "SN";
    writeConfig(c);
    ojson themes = stateDoc()["quiz_themes"];
    ASSERT_EQ(themes.size(), quizThemes.size());
    // Index 3 is the country theme: its label names the country, its card count is that country's
    // pack size, and its example is the pack's first question.
    const ojson& pays = themes[3];
    EXPECT_EQ(pays["id"], "pays");
    EXPECT_EQ(pays["label"], "Mon pays : " + countryByCode("SN")->Name);
    const auto& pack = countryPacks().at("SN").Questions;
    ASSERT_FALSE(pack.empty());
    EXPECT_EQ(pays["cards"], pack.size());
    EXPECT_EQ(pays["example"], pack.front().Text);
    // No job chosen: the job theme has no questions.
    EXPECT_EQ(themes[4]["id"], "metier");
    EXPECT_EQ(themes[4]["label"], "Mon métier");
    // No job is chosen, so the job theme has no cards and an empty example.
    EXPECT_EQ(themes[4]["cards"], 0);
    EXPECT_EQ(themes[4]["example"], "");
    EXPECT_GT(themes[0]["cards"].get<int>(), 0);

    // Neither configured nor detected: the plain label.
    testing::detectedCountryOverride none{""};
    c.Country = "";
    writeConfig(c);
    EXPECT_EQ(stateDoc()["quiz_themes"][3]["label"], "Mon pays");
}

TEST_F(SettingsServerTest, CountriesComeByNameWithTheirPackSize) {
    ojson list = stateDoc()["pays"];
    auto byName = countriesByName();
    ASSERT_EQ(list.size(), byName.size());
    int withPack = 0, without = 0;
    // The list follows countriesByName order; each entry has code, name and pack size, which is 0
    // when the country has no pack.
    for (std::size_t i = 0; i < byName.size(); ++i) {
        EXPECT_EQ(keysOf(list[i]), (std::vector<std::string>{"code", "nom", "questions"}));
        EXPECT_EQ(list[i]["code"], byName[i]->Code);
        EXPECT_EQ(list[i]["nom"], byName[i]->Name);
        auto pack = countryPacks().find(byName[i]->Code);
        std::size_t n = pack == countryPacks().end() ? 0 : pack->second.Questions.size();
        EXPECT_EQ(list[i]["questions"], n);
        (n ? withPack : without)++;
    }
    // Both kinds of country exist, so the count check is exercised in both branches.
    EXPECT_GT(withPack, 0);
    EXPECT_GT(without, 0);
}

TEST_F(SettingsServerTest, UpdateNoticeOnlyForANewerVersionWhileChecksAreOn) {
    struct row {
        const char* latest;
        bool checks;
        bool packaged;
        bool shown;
    } rows[] = {
        {"1.2.0", true, false, true},  {" 1.0.1 ", true, false, true}, {"1.0.0", true, false, false},
        {"0.9.9", true, false, false}, {"1.2.0", false, false, false}, {"1.2.0", true, true, false},
        {"2.0", true, false, false},
    };
    for (const auto& r : rows) {
        // The notice is computed from the update store's state at each request.
        store->setState({now(), r.latest, ""});
        Config c = defaultConfig();
        c.CheckUpdates = r.checks;
        writeConfig(c);
        install.isPackaged = r.packaged;
        ojson doc = stateDoc();
        ASSERT_EQ(doc.contains("mise_a_jour"), r.shown) << r.latest << " " << r.checks << " " << r.packaged;
        if (r.shown) {
            // The notice, when present, is the last key of the state document.
            EXPECT_EQ(keysOf(doc).back(), "mise_a_jour");
            EXPECT_EQ(doc["mise_a_jour"]["version"], r.latest);
            EXPECT_EQ(doc["mise_a_jour"]["page"], "http://site.exemple/#telecharger");
        }
    }
}

TEST_F(SettingsServerTest, PutConfigGivesMissingKeysTheirZeroValueBeforeSanitizing) {
    Config before = defaultConfig();
    before.IntervalMax = 90;
    before.WarnSeconds = 120;
    before.Quiz = "passer";
    before.Decor = "ciel";
    before.Country = "SN";
    writeConfig(before);

    // Keys left out take their zero value, and sanitizing then fills in the rest. This is not a
    // merge with the file: the earlier country, decor and quiz values are lost.
    auto res = send("PUT", "/api/config", R"({"intervalle_min_minutes": 20, "mes_messages": [" Courage ", ""]})");
    ASSERT_EQ(res.status, 200) << res.body;

    Config expected;
    // Worked case: IntervalMax 0 is raised to the minimum of 20, and a break of 0 becomes 5.
    // Missing category and theme maps become all-true, the messages are trimmed with empty ones
    // dropped, and an empty quiz and decor become "pause" and "paysage".
    expected.IntervalMin = 20;
    expected.IntervalMax = 20;
    expected.BreakMinutes = 5;
    expected.WarnSeconds = 0;
    expected.AllowSkip = false;
    expected.Categories.emplace();
    for (auto id : categoryIds) (*expected.Categories)[std::string(id)] = true;
    expected.Custom = std::vector<std::string>{"Courage"};
    expected.Quiz = "pause";
    expected.QuizThemes.emplace();
    for (auto id : quizThemeIds) (*expected.QuizThemes)[std::string(id)] = true;
    expected.Character = false;
    expected.Decor = "paysage";
    expected.Meeting = false;
    expected.Country = "";
    expected.Job = "";
    expected.CheckUpdates = false;
    expected.NaturalPause = false;
    expected.WorkHours = {};
    expected.EndChime = false;
    expected.StartChime = false;
    EXPECT_EQ(storedConfig(), expected);
    // The response carries the config exactly as saved.
    EXPECT_EQ(ojson::parse(res.body)["config"], ojson::parse(configText(expected)));
}

TEST_F(SettingsServerTest, WorkingHoursAreSanitisedOnTheWayIn) {
    auto res = send("PUT", "/api/config", R"({"horaires_actifs": true,
        "horaires": {"lun": ["13:00-18:00", "08:00-12:00", "11:00-12:30", "25:00-26:00"], "sam": ["22:00-06:00"]}})");
    ASSERT_EQ(res.status, 200) << res.body;
    Config stored = storedConfig();
    EXPECT_TRUE(stored.WorkHoursOn);
    // Monday's ranges are sorted and overlaps merged: 08:00-12:00 and 11:00-12:30 become
    // 08:00-12:30. The impossible 25:00 range is dropped.
    EXPECT_EQ(stored.WorkHours[0], (std::vector<std::string>{"08:00-12:30", "13:00-18:00"}));
    // A range that crosses midnight is kept as given.
    EXPECT_EQ(stored.WorkHours[5], std::vector<std::string>{"22:00-06:00"});
    EXPECT_TRUE(stored.WorkHours[1].empty()) << "a day left out has no range, as any key left out";
    EXPECT_EQ(ojson::parse(res.body)["config"]["horaires"]["lun"], ojson::parse(R"(["08:00-12:30", "13:00-18:00"])"));
    // Wrong JSON types are refused outright rather than sanitised.
    for (const char* bad : {R"({"horaires": "08:00-12:00"})", R"({"horaires": {"lun": "08:00-12:00"}})",
                            R"({"horaires_actifs": 1})"}) {
        EXPECT_EQ(send("PUT", "/api/config", bad).status, 400) << bad;
    }
    EXPECT_EQ(storedConfig(), stored) << "a refused request changes nothing";
}

TEST_F(SettingsServerTest, NaturalPauseRoundTripsThroughTheServer) {
    Config off = defaultConfig();
    off.NaturalPause = false;
    writeConfig(off);
    EXPECT_EQ(stateDoc()["config"]["pause_naturelle"], false);
    // The key is accepted and then reported back, both in the response and in the next state
    // document.
    auto res = send("PUT", "/api/config", R"({"intervalle_min_minutes": 20, "pause_naturelle": true})");
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_TRUE(storedConfig().NaturalPause);
    EXPECT_EQ(ojson::parse(res.body)["config"]["pause_naturelle"], true);
    EXPECT_EQ(stateDoc()["config"]["pause_naturelle"], true);
}

TEST_F(SettingsServerTest, PutConfigMatchesKeysWithoutCaseAndIgnoresUnknownOnes) {
    // Keys are matched without regard to case, unknown keys are ignored, and the unknown key's
    // array type causes no error.
    auto res = send("PUT", "/api/config",
                    R"({"INTERVALLE_MIN_MINUTES": 42, "Fond": "ciel", "inconnue": [1, 2], "quiz": "passer"})");
    ASSERT_EQ(res.status, 200) << res.body;
    Config stored = storedConfig();
    EXPECT_EQ(stored.IntervalMin, 42);
    EXPECT_EQ(stored.Decor, "ciel");
    EXPECT_EQ(stored.Quiz, "passer");
}

TEST_F(SettingsServerTest, PutConfigRefusesBadBodiesAndKeepsTheFile) {
    writeConfig(defaultConfig());
    std::string before = readFile(configPath(dir.path())).bytes;
    // Refused bodies: empty, truncated, an array, a number, a string where a number goes, a number
    // where a boolean goes, and two JSON values in a row.
    for (std::string body : {std::string(), std::string("{"), std::string("[]"), std::string("5"),
                             std::string(R"({"intervalle_min_minutes": "vingt"})"),
                             std::string(R"({"themes": {"citations": 1}})"), std::string(R"({"a": 1} {"b": 2})")}) {
        auto res = send("PUT", "/api/config", body);
        EXPECT_EQ(res.status, 400) << body;
        EXPECT_EQ(res.body, "requête invalide") << body;
    }
    // The file keeps its exact bytes after every refusal.
    EXPECT_EQ(readFile(configPath(dir.path())).bytes, before);
}

// A hand-edited file with a slip is kept for its author before the panel's save
// replaces it; a sound one is simply replaced.
TEST_F(SettingsServerTest, PutConfigKeepsADamagedFileAside) {
    // The kept copy goes beside the config, with an extra suffix.
    const fs::path aside = dir.path() / "config.json.abime";
    // Written raw, because writeConfig could only store valid JSON.
    ASSERT_TRUE(saveFileAtomic(configPath(dir.path()), "{\"intervalle_min_minutes\": 45,,}").ok());
    EXPECT_EQ(send("PUT", "/api/config", R"({"intervalle_min_minutes": 20})").status, 200);
    EXPECT_EQ(readFile(aside).bytes, "{\"intervalle_min_minutes\": 45,,}");
    EXPECT_EQ(storedConfig().IntervalMin, 20);
    // A second save over the now-sound file leaves the kept copy unchanged.
    EXPECT_EQ(send("PUT", "/api/config", R"({"intervalle_min_minutes": 25})").status, 200);
    EXPECT_EQ(readFile(aside).bytes, "{\"intervalle_min_minutes\": 45,,}") << "a sound file is not kept";
    EXPECT_EQ(storedConfig().IntervalMin, 25);
}

TEST_F(SettingsServerTest, JsonBodiesMayBeOneMebibyteAndNoMore) {
    std::string value = R"({"intervalle_min_minutes": 12})";
    // Trailing spaces are valid JSON, so the body reaches exactly 1,048,576 bytes and is still
    // accepted.
    std::string exact = value + std::string(jsonBodyLimit - value.size(), ' ');
    ASSERT_EQ(exact.size(), 1'048'576u);
    auto ok = send("PUT", "/api/config", exact);
    EXPECT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(storedConfig().IntervalMin, 12);

    // One byte more than the limit gives 400 with the generic text, not 413.
    std::string over = R"({"intervalle_min_minutes": 13})" + std::string(jsonBodyLimit - value.size() + 1, ' ');
    auto refused = send("PUT", "/api/config", over);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, "requête invalide");
    // Sent chunked in 64 KiB pieces, the body has no Content-Length, and the limit still applies
    // to the decoded size.
    auto chunked = roundTrip(server->address(), testing::chunkedRequestText("PUT", server->prefix() + "/api/config",
                                                                           server->address(), over, 64 * 1024));
    EXPECT_EQ(chunked.status, 400);
    EXPECT_EQ(storedConfig().IntervalMin, 12);

    // The autostart route has the same limit, and the host was never asked.
    std::string switchOver = R"({"Enabled": true})" + std::string(jsonBodyLimit, ' ');
    EXPECT_EQ(send("PUT", "/api/autostart", switchOver).status, 400);
    EXPECT_TRUE(host.autostartCalls.empty());
}

TEST_F(SettingsServerTest, AFailedSaveAnswers500WithItsText) {
    // A folder that is not empty where the file should go makes the save fail.
    fs::create_directories(configPath(dir.path()) / "dedans");
    auto res = send("PUT", "/api/config", "{}");
    EXPECT_EQ(res.status, 500);
    // The expected text comes from saving the same sanitized empty config directly, which fails
    // the same way.
    auto expected = saveConfig(sanitized(Config{}), dir.path());
    ASSERT_FALSE(expected.ok());
    EXPECT_EQ(res.body, expected.message());
}

TEST_F(SettingsServerTest, ConcurrentSavesLeaveAValidFile) {
    std::vector<std::thread> threads;
    std::mutex mu;
    std::vector<std::string> failures;
    // Eight writers send distinct intervals with messages of 2000 × i bytes, so each body has its
    // own size.
    for (int i = 1; i <= 8; ++i)
        threads.emplace_back([&, i] {
            auto body = R"({"intervalle_min_minutes": )" + std::to_string(i) + R"(, "mes_messages": [")" +
                        std::string(2000 * i, 'x') + R"("]})";
            // httpExchange returns a result instead of asserting, so failures are collected under
            // the mutex and checked on the main thread.
            auto r = httpExchange(server->address(),
                                  requestText("PUT", server->prefix() + "/api/config", server->address(), body));
            std::lock_guard lock(mu);
            if (!r) failures.push_back(r.message());
            else if (r->status != 200) failures.push_back(std::to_string(r->status) + " " + r->body);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<std::string>{});
    // The file must hold one whole save: interval i together with a message of exactly 2000 × i
    // characters, with no mix of two bodies.
    Config stored = storedConfig();
    ASSERT_GE(stored.IntervalMin, 1);
    ASSERT_LE(stored.IntervalMin, 8);
    ASSERT_EQ(stored.Custom->size(), 1u);
    EXPECT_EQ(stored.Custom->front(), std::string(2000 * static_cast<int>(stored.IntervalMin), 'x'));
}

// A save carries the revision its edits were made over: one made over a
// configuration that changed since (another panel, a hand edit) is refused and
// leaves the file as it is; a save without revision is taken as it is.
TEST_F(SettingsServerTest, ASaveOverAnOlderRevisionIsRefused) {
    writeConfig(defaultConfig());
    const std::uint64_t first = stateDoc()["revision"].get<std::uint64_t>();
    // Revisions must stay below 2^53, the largest integer a double holds exactly.
    EXPECT_LT(first, std::uint64_t{1} << 53) << "exact in a page's script";

    // The edit carries the revision it was made over; the save changes the revision.
    auto saved = send("PUT", "/api/config", R"({"intervalle_min_minutes": 20, "revision": )" + std::to_string(first) + "}");
    ASSERT_EQ(saved.status, 200) << saved.body;
    const std::uint64_t second = ojson::parse(saved.body)["revision"].get<std::uint64_t>();
    EXPECT_NE(second, first);
    EXPECT_EQ(stateDoc()["revision"], second);

    struct row {
        std::string revision;
        int status;
    };
    // A stale revision or one never issued gets 409. A quoted, negative or fractional value is
    // malformed and gets 400.
    const row rows[] = {
        {std::to_string(first), 409},      // made over the configuration before the last save
        {std::to_string(second + 1), 409}, // never issued
        {"\"" + std::to_string(second) + "\"", 400},
        {"-1", 400},
        {"1.5", 400},
    };
    const std::string before = readFile(configPath(dir.path())).bytes;
    for (const row& r : rows) {
        SCOPED_TRACE(r.revision);
        // "Revision" with a capital letter is matched like any other key.
        auto res = send("PUT", "/api/config", R"({"intervalle_min_minutes": 33, "Revision": )" + r.revision + "}");
        EXPECT_EQ(res.status, r.status) << res.body;
        if (r.status == 409) {
            EXPECT_EQ(res.body, "réglages changés entre-temps");
        }
    }
    EXPECT_EQ(readFile(configPath(dir.path())).bytes, before);

    // A hand edit changes the revision too.
    Config edited = storedConfig();
    edited.Meeting = !edited.Meeting;
    writeConfig(edited);
    // Editing the file directly changes the revision, so the saved revision is now stale.
    EXPECT_EQ(send("PUT", "/api/config", R"({"revision": )" + std::to_string(second) + "}").status, 409);
    EXPECT_EQ(storedConfig(), edited);

    // A null or absent revision skips the check.
    for (std::string body : {std::string(R"({"intervalle_min_minutes": 34, "revision": null})"),
                             std::string(R"({"intervalle_min_minutes": 34})")})
        EXPECT_EQ(send("PUT", "/api/config", body).status, 200) << body;
    EXPECT_EQ(storedConfig().IntervalMin, 34);
}

// The page gives every request that changes something a time after which it no
// longer waits; a server stalled past it must not act on it later.
TEST_F(SettingsServerTest, ARequestPastItsDeadlineIsNotCarriedOut) {
    writeConfig(defaultConfig());
    // Milliseconds, the unit of the deadline header.
    auto nowMs = [] { return now().nanos() / 1'000'000; };
    auto post = [&](std::string_view method, std::string_view path, std::string_view body, const std::string& limit) {
        return roundTrip(server->address(), requestText(method, server->prefix() + std::string(path), server->address(),
                                                        body, "Kalmeo-Limite: " + limit + "\r\n"));
    };
    const std::string before = readFile(configPath(dir.path())).bytes;
    // A deadline 1 ms in the past, one that is not a number, and an empty one are all treated as
    // passed.
    for (const std::string& limit : {std::to_string(nowMs() - 1), std::string("demain"), std::string("")}) {
        SCOPED_TRACE(limit);
        auto put = post("PUT", "/api/config", R"({"intervalle_min_minutes": 21})", limit);
        EXPECT_EQ(put.status, 410);
        EXPECT_EQ(put.body, "requête arrivée trop tard");
        EXPECT_EQ(post("POST", "/api/test", "", limit).status, 410);
        EXPECT_EQ(post("POST", "/api/fonds", jpegPicture(64, 40), limit).status, 410);
    }
    EXPECT_EQ(readFile(configPath(dir.path())).bytes, before);
    EXPECT_EQ(host.testBreaks.load(), 0);
    // The backdrop folder was never created, so the upload did not start writing.
    EXPECT_FALSE(fs::exists(dir.path() / "fonds"));

    // A minute ahead, the same requests run.
    const std::string later = std::to_string(nowMs() + 60'000);
    EXPECT_EQ(post("PUT", "/api/config", R"({"intervalle_min_minutes": 21})", later).status, 200);
    EXPECT_EQ(post("POST", "/api/test", "", later).status, 204);
    EXPECT_EQ(storedConfig().IntervalMin, 21);
    EXPECT_EQ(host.testBreaks.load(), 1);
}

TEST_F(SettingsServerTest, ServesTheIconUnderTheTokenPath) {
    auto res = send("GET", "/icone.ico");
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(res.header("Content-Type").value_or(""), "image/x-icon");
    EXPECT_EQ(res.body, appIconICO());
    // The icon is only served under the token.
    auto outside = roundTrip(server->address(), requestText("GET", "/favicon.ico", server->address()));
    EXPECT_EQ(outside.status, 404);
}

TEST_F(SettingsServerTest, AutostartSwitchesTheCopyThatShouldStartAtLogon) {
    struct row {
        bool packaged, installed, exists;
        // Packaged, installed, or with nothing installed, the host switches its own autostart.
        // When this copy is not installed but an installed one exists, that copy's executable is
        // switched instead.
        bool throughHost;
    } rows[] = {
        {true, true, false, true},   {false, true, true, true},   {false, false, false, true},
        {false, false, true, false},  // another copy is installed: switch that one
    };
    for (const auto& r : rows) {
        install.isPackaged = r.packaged;
        install.installed = r.installed;
        install.exists = r.exists;
        host.autostartCalls.clear();
        install.autostartFor.clear();
        // A lowercase key is accepted as well.
        auto res = send("PUT", "/api/autostart", R"({"enabled": true})");
        ASSERT_EQ(res.status, 200) << res.body;
        EXPECT_TRUE(ojson::parse(res.body).contains("config"));
        if (r.throughHost) {
            EXPECT_EQ(host.autostartCalls, std::vector<bool>{true});
            EXPECT_TRUE(install.autostartFor.empty());
        } else {
            EXPECT_TRUE(host.autostartCalls.empty());
            EXPECT_EQ(install.autostartFor, (std::vector<fakeInstall::autostartCall>{{install.exe, true}}));
        }
    }
    // A string value, an empty body or an array gets 400.
    for (const char* bad : {R"({"Enabled": "oui"})", "", "[true]"}) {
        EXPECT_EQ(send("PUT", "/api/autostart", bad).status, 400) << bad;
    }
}

TEST_F(SettingsServerTest, TestBreakIsAskedOfTheHost) {
    auto res = send("POST", "/api/test");
    EXPECT_EQ(res.status, 204);
    EXPECT_EQ(res.body, "");
    EXPECT_EQ(host.testBreaks.load(), 1);
}

TEST_F(SettingsServerTest, InstallFromTheInstalledCopyDoesNotRelaunch) {
    install.installed = true;
    // The running copy is the installed one: the other instance is stopped once and nothing is
    // launched or quit.
    auto res = send("POST", "/api/install", R"({"Desktop": true, "autostart": false})");
    EXPECT_EQ(res.status, 200);
    // The compact form with a trailing line feed, as jsonResponse writes it.
    EXPECT_EQ(res.body, "{\"relaunch\":false}\n");
    EXPECT_EQ(install.installs, (std::vector<fakeInstall::installCall>{{true, false}}));
    EXPECT_EQ(host.stops.load(), 1);
    EXPECT_EQ(install.launches.load(), 0);
    EXPECT_EQ(host.quits.load(), 0);
}

TEST_F(SettingsServerTest, InstallFromAFreshCopyLaunchesTheInstalledOneAndQuits) {
    // A fresh copy installs, launches the installed copy and then quits.
    auto res = send("POST", "/api/install", R"({"Desktop": false, "Autostart": true})");
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(ojson::parse(res.body), ojson::parse(R"({"relaunch": true})"));
    EXPECT_EQ(install.installs, (std::vector<fakeInstall::installCall>{{false, true}}));
    EXPECT_EQ(install.launches.load(), 1);
    EXPECT_EQ(host.quits.load(), 1);
}

TEST_F(SettingsServerTest, InstallErrorsAnswer500WithTheirText) {
    // The fake fails before calling closeRunning, so no stop, launch or quit happens.
    install.installError = "copie de l'application : accès refusé";
    auto res = send("POST", "/api/install", "{}");
    EXPECT_EQ(res.status, 500);
    EXPECT_EQ(res.body, "copie de l'application : accès refusé");
    EXPECT_EQ(install.launches.load(), 0);
    EXPECT_EQ(host.stops.load(), 0) << "closing the other copy is left to the installation, after its checks";

    install.installError.clear();
    // The install succeeds but the launch fails: 500 with its text, and the copy does not quit.
    install.launchError = "lancement impossible";
    res = send("POST", "/api/install", "{}");
    EXPECT_EQ(res.status, 500);
    EXPECT_EQ(res.body, "lancement impossible");
    EXPECT_EQ(host.quits.load(), 0);

    // A wrong type is refused before installApp runs; only the two earlier calls were recorded.
    EXPECT_EQ(send("POST", "/api/install", R"({"Desktop": 1})").status, 400);
    EXPECT_EQ(install.installs.size(), 2u);
}

TEST_F(SettingsServerTest, DesktopSwitchReinstallsWithTheCurrentAutostart) {
    host.autostart = true;
    // The desktop switch reinstalls with the new shortcut choice and the host's current autostart,
    // here true.
    auto res = send("PUT", "/api/desktop", R"({"Enabled": true})");
    EXPECT_EQ(res.status, 200);
    EXPECT_TRUE(ojson::parse(res.body).contains("install"));
    EXPECT_EQ(install.installs, (std::vector<fakeInstall::installCall>{{true, true}}));
    install.installError = "création de raccourci impossible (0x80004005)";
    res = send("PUT", "/api/desktop", R"({"Enabled": false})");
    EXPECT_EQ(res.status, 500);
    EXPECT_EQ(res.body, "création de raccourci impossible (0x80004005)");
}

TEST_F(SettingsServerTest, UninstallStopsTheOtherInstanceRemovesAndQuits) {
    // Each step runs once: stop the other instance, uninstall, quit.
    auto res = send("POST", "/api/uninstall");
    EXPECT_EQ(res.status, 204);
    EXPECT_EQ(host.stops.load(), 1);
    EXPECT_EQ(install.uninstalls.load(), 1);
    EXPECT_EQ(host.quits.load(), 1);
}

TEST_F(SettingsServerTest, DownloadPageOpensInTheBrowser) {
    EXPECT_EQ(send("POST", "/api/mise-a-jour/page").status, 204);
    EXPECT_EQ(install.opened, std::vector<std::string>{"http://site.exemple/#telecharger"});
}

TEST_F(SettingsServerTest, BackdropsAreUploadedListedShownAndDeleted) {
    // An empty list is "[]" followed by a line feed.
    EXPECT_EQ(send("GET", "/api/fonds").body, "[]\n");
    auto up = send("POST", "/api/fonds", jpegPicture(640, 400));
    ASSERT_EQ(up.status, 200) << up.body;
    // An upload answers with the full list of backdrop ids.
    ojson ids = ojson::parse(up.body);
    ASSERT_EQ(ids.size(), 1u);
    std::string id = ids[0];
    EXPECT_TRUE(isBackdropID(id));
    EXPECT_EQ(ojson::parse(send("GET", "/api/fonds").body), ids);

    auto thumb = send("GET", "/fonds/" + id);
    EXPECT_EQ(thumb.status, 200);
    EXPECT_EQ(thumb.header("Content-Type").value_or(""), "image/jpeg");
    // The thumbnail is the stored mini file, cached for a day.
    EXPECT_EQ(thumb.header("Cache-Control").value_or(""), "max-age=86400");
    EXPECT_EQ(thumb.body, readFile(backdropMiniPath(id, dir.path())).bytes);

    std::string upper = toUpperAscii(id);
    // A well-formed id that is not stored, the uppercase id, a shorter or longer id, and traversal
    // forms all get 404, and the real backdrop stays.
    for (std::string bad : {std::string("0123456789abcdef"), upper, id.substr(1), id + "0", std::string("..%2F") + id,
                            std::string("%2e%2e"), id + "%2F.."}) {
        auto res = send("DELETE", "/api/fonds/" + bad);
        EXPECT_EQ(res.status, 404) << bad;
        EXPECT_EQ(res.body, "404 page not found") << bad;
    }
    EXPECT_TRUE(fs::exists(backdropPath(id, dir.path())));

    auto del = send("DELETE", "/api/fonds/" + id);
    EXPECT_EQ(del.status, 200);
    // A delete answers with the ids that remain.
    EXPECT_EQ(del.body, "[]\n");
    EXPECT_FALSE(fs::exists(backdropPath(id, dir.path())));
    EXPECT_FALSE(fs::exists(backdropMiniPath(id, dir.path())));
    EXPECT_EQ(send("GET", "/fonds/" + id).status, 404);
}

TEST_F(SettingsServerTest, UploadsThatAreNotPicturesOrTooLargeAreRefused) {
    auto text = send("POST", "/api/fonds", "bonjour, ceci n'est pas une image");
    EXPECT_EQ(text.status, 400);
    // Not a picture: 400 with the shared message.
    EXPECT_EQ(text.body, unreadablePictureMessage);
    // 10000 × 6001 is refused from the header alone, since no pixel data follows it.
    auto huge = send("POST", "/api/fonds", pngHeaderOnly(10000, 6001));
    EXPECT_EQ(huge.status, 400);
    EXPECT_EQ(huge.body, "image trop grande");

    std::string big = jpegPicture(64, 64);
    // One byte over uploadLimit (30 MiB) gets 413. So does the same body sent chunked in 1 MiB
    // pieces, and nothing is stored.
    big.resize(uploadLimit + 1, '\0');
    auto over = send("POST", "/api/fonds", big);
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.body, "image trop lourde (30 Mo au plus)");
    auto chunked = roundTrip(server->address(), testing::chunkedRequestText("POST", server->prefix() + "/api/fonds",
                                                                           server->address(), big, 1 << 20));
    EXPECT_EQ(chunked.status, 413);
    EXPECT_TRUE(listBackdrops(dir.path()).empty());
}

TEST_F(SettingsServerTest, AnUploadOfExactlyThirtyMebibytesIsRead) {
    // A real picture followed by padding up to the limit.
    std::string exact = jpegPicture(64, 64);
    // Zero padding after the JPEG data up to exactly the limit is still read.
    exact.resize(uploadLimit, '\0');
    auto res = send("POST", "/api/fonds", exact);
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(ojson::parse(res.body).size(), 1u);
}

TEST_F(SettingsServerTest, ThumbnailNamesCannotLeaveTheirFolder) {
    // A file named like a thumbnail exists, but "secret" is no valid id, so it must not be served.
    ASSERT_TRUE(saveFileAtomic(dir.path() / "fonds" / "secret-mini.jpg", "x").ok());
    writeConfig(defaultConfig());
    // Escaped traversal, the uppercase id, a well-formed but absent id, and ".." all get 404.
    for (const char* name : {"..%2Fconfig.json", "%2E%2E%2Fconfig.json", "..%5Cconfig.json", "secret",
                             "0123456789ABCDEF", "0123456789abcdef", "0123456789abcdef%2F..", ".."}) {
        auto res = send("GET", std::string("/fonds/") + name);
        EXPECT_EQ(res.status, 404) << name;
        EXPECT_EQ(res.body, "404 page not found") << name;
    }
}

TEST_F(SettingsServerTest, ServesTheFiveFontsAndNothingElse) {
    for (const char* font :
         {"Nunito-Light.ttf", "Nunito-Regular.ttf", "Nunito-Medium.ttf", "Nunito-SemiBold.ttf", "Nunito-Italic.ttf"}) {
        auto res = send("GET", std::string("/polices/") + font);
        EXPECT_EQ(res.status, 200) << font;
        EXPECT_EQ(res.header("Content-Type").value_or(""), "font/ttf");
        EXPECT_EQ(res.header("Cache-Control").value_or(""), "max-age=86400");
        // Each body must equal the embedded asset byte for byte.
        EXPECT_EQ(res.body, *embedded(std::string("assets/fonts/") + font)) << font;
    }
    // Only the last element of the name counts.
    EXPECT_EQ(send("GET", "/polices/x/y/Nunito-Medium.ttf/").status, 200);
    // Escaped slashes decode to separators, so only the file name is left.
    EXPECT_EQ(send("GET", "/polices/..%2F..%2FNunito-Medium.ttf").status, 200);
    // A backslash is not a separator here, and names are compared with case. Other embedded files,
    // an empty name, a NUL suffix and a name without its extension all get 404.
    for (const char* bad :
         {"LICENSE-OFL.txt", "..%2F..%2Fsrc%2Fcontent%2Fdata%2Fcartes.json", "..%2Fposes", "Nunito-Medium.ttf%5C..",
          "..%5CNunito-Medium.ttf", "nunito-medium.ttf", "", "%2E%2E", "Nunito-Medium.ttf%00", "Nunito-Medium"}) {
        auto res = send("GET", std::string("/polices/") + bad);
        EXPECT_EQ(res.status, 404) << bad;
        EXPECT_EQ(res.body, "404 page not found") << bad;
    }
}

TEST_F(SettingsServerTest, ServesBothChimesUnderTheToken) {
    struct row {
        const char* path;
        chime which;
    };
    // Each path maps to one chime, and the body is the generated WAV.
    for (auto r : {row{"/son/fin.wav", chime::breakEnd}, row{"/son/debut.wav", chime::breakStart}}) {
        auto res = send("GET", r.path);
        EXPECT_EQ(res.status, 200) << r.path;
        EXPECT_EQ(res.header("Content-Type").value_or(""), "audio/wav");
        EXPECT_EQ(res.body, chimeWav(r.which)) << r.path;
    }
    // Only the two exact names are served.
    for (const char* bad : {"/son/autre.wav", "/son/fin", "/son/"}) EXPECT_EQ(send("GET", bad).status, 404) << bad;
    auto outside = roundTrip(server->address(), requestText("GET", "/son/fin.wav", server->address()));
    EXPECT_EQ(outside.status, 404) << "only under the token";
}

// Escapes only &, < and >, the characters the page is expected to escape inside its text.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

TEST_F(SettingsServerTest, ShowsTheLicenceOfEverythingThatShipsInside) {
    auto res = send("GET", "/licences");
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(res.header("Content-Type").value_or(""), "text/html; charset=utf-8");
    EXPECT_NE(res.body.find("<h1>À propos et licences</h1>"), std::string::npos);
    EXPECT_NE(res.body.find("href=\"./\""), std::string::npos) << "a way back to the settings";
    std::set<std::string_view> shown;
    for (const auto& notice : licenceNotices()) {
        SCOPED_TRACE(notice.path);
        auto text = embedded(notice.path);
        ASSERT_TRUE(text) << "the licence text ships with the program";
        // Each notice appears as its escaped title followed by its full escaped text in a pre
        // block.
        EXPECT_NE(res.body.find("<h2>" + htmlEscaped(notice.what) + "</h2>\n<pre>" + htmlEscaped(*text) + "</pre>"),
                  std::string::npos);
        shown.insert(notice.path);
    }
    // The page contains no "introuvable" text for any notice.
    EXPECT_EQ(res.body.find("introuvable"), std::string::npos);
    // A licence file added beside the fonts or the pictures is shown too.
    for (std::string_view path : embeddedUnder("assets/")) {
        if (path.substr(path.rfind('/') + 1).starts_with("LICENSE")) {
            EXPECT_TRUE(shown.contains(path)) << path;
        }
    }
    EXPECT_TRUE(shown.contains("assets/illustrations/LICENSE-fluent-emoji.txt"));
    EXPECT_TRUE(shown.contains("assets/illustrations/LICENSE-flag-icons.txt"));
}

}  // namespace settings_server_test
}  // namespace kalmeo
