/*
 * Tests the learning routes of the settings server end to end. The fixture starts it in a scratch
 * directory with a fake host, a fake install and an update store, and each test first saves a
 * configuration that enables chosen themes. Questions are drawn with GET or through
 * server->learning() and answered by POSTing an id and a choice. A pending id can be answered only
 * once, and answers are scored into the stored progress file. Other tests cover failed writes,
 * held file locks, answer body checks, discovery cards, pictures and where the right answer is
 * placed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "base/assets.hpp"
#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "content/cards.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"
#include "content/questions.hpp"
#include "http_client.hpp"
#include "panel/settings_server.hpp"
#include "quiz/history.hpp"
#include "quiz/progress.hpp"
#include "scheduling/config.hpp"
#include "settings_fakes.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace learn_server_test {

namespace fs = std::filesystem;
using testing::requestText;
using testing::roundTrip;

class LearnApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // updatePath(dir.path()) keeps the store's file inside the scratch directory; its callback
        // returns an empty optional.
        store = std::make_unique<updateStore>(
            updatePath(dir.path()), [] { return std::optional<std::string>(); }, "http://x");
        auto s = startSettingsServer(host, install, {dir.path(), store.get(), {}, "http://x"});
        ASSERT_TRUE(s.ok()) << s.message();
        server = std::move(*s);
    }
    void TearDown() override {
        // Stops the server at the end of each test, before the scratch directory and fakes are
        // torn down.
        server.reset();
    }

    httpResponse send(std::string_view method, const std::string& path, std::string_view body = {}) {
        // Every route is reached under server->prefix(), with the server's own address as the Host
        // header.
        return roundTrip(server->address(), requestText(method, server->prefix() + path, server->address(), body));
    }
    ojson askQuestion(const std::string& theme = "") {
        auto res = send("GET", "/api/apprendre/question" + (theme.empty() ? "" : "?theme=" + theme));
        EXPECT_EQ(res.status, 200) << res.body;
        EXPECT_EQ(res.header("Cache-Control").value_or(""), "no-store");
        // Passing false as the third argument makes a malformed body yield a discarded value
        // instead of throwing, so the failed expectations above are reported rather than aborting
        // the test.
        return ojson::parse(res.body, nullptr, false);
    }
    httpResponse reply(const std::string& id, long long choice) {
        ojson body = ojson::object();
        body["id"] = id;
        body["choix"] = choice;
        return send("POST", "/api/apprendre/reponse", body.dump());
    }
    int rightPlace(const std::string& id) {
        // Asks the server where the right answer sits among the choices of a pending question; -1
        // stands in once the id is answered or forgotten.
        auto place = server->learning().rightPlace(id);
        EXPECT_TRUE(place) << "question " << id << " waits for its answer";
        return place.value_or(-1);
    }
    void onlyThemes(std::initializer_list<const char*> on, const std::string& country = "") {
        Config c = defaultConfig();
        // Every theme is switched off first, so only the listed ones end up on; the saved
        // configuration is then picked up by the server's next draw.
        for (auto id : quizThemeIds) (*c.QuizThemes)[std::string(id)] = false;
        for (const char* id : on) (*c.QuizThemes)[id] = true;
        c.Country = country;
        ASSERT_TRUE(saveConfig(c, dir.path()).ok());
    }

    testing::scratchDir dir;
    testing::detectedCountryOverride detected{""};
    testing::fakeHost host;
    testing::fakeInstall install;
    std::unique_ptr<updateStore> store;
    std::unique_ptr<settingsServer> server;
};

TEST_F(LearnApiTest, QuestionsAreAnsweredOnceInAnyOrder) {
    onlyThemes({"culture"});
    ojson a = askQuestion(), b = askQuestion();
    ASSERT_NE(a["id"], b["id"]);
    // Ids are 16 lowercase hexadecimal characters.
    EXPECT_TRUE(std::regex_match(a["id"].get<std::string>(), std::regex("[0-9a-f]{16}")));
    // Answering b before a shows the order of answers does not matter; a second answer to a gets
    // 410 with "question expirée".
    EXPECT_EQ(reply(b["id"], 0).status, 200);
    EXPECT_EQ(reply(a["id"], 0).status, 200);
    auto again = reply(a["id"], 0);
    EXPECT_EQ(again.status, 410);
    EXPECT_EQ(again.body, "question expirée");
}

TEST_F(LearnApiTest, HeadOnTheQuestionRouteChangesNothing) {
    onlyThemes({"culture"});
    auto before = readFile(quizHistoryPath(dir.path()));
    // HEAD is refused with 405 and Allow: GET. No question is left pending, no place is recorded
    // and the history file's status and bytes stay as they were.
    auto res = send("HEAD", "/api/apprendre/question");
    EXPECT_EQ(res.status, 405);
    EXPECT_EQ(res.header("Allow").value_or(""), "GET");
    EXPECT_EQ(server->learning().pendingCount(), 0u);
    EXPECT_TRUE(server->learning().recentPlaces().empty());
    auto after = readFile(quizHistoryPath(dir.path()));
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.bytes, before.bytes);
    // A GET still draws.
    askQuestion();
    EXPECT_EQ(server->learning().pendingCount(), 1u);
}

TEST_F(LearnApiTest, AChoiceOutOfRangeUsesTheQuestionUp) {
    onlyThemes({"culture"});
    ojson q = askQuestion();
    // An out-of-range choice, -1 or the number of choices, gets 410 and still uses up the
    // question: choice 0 afterwards also gets 410. An unknown id gets 410 too, and no progress
    // file is written.
    EXPECT_EQ(reply(q["id"], -1).status, 410);
    EXPECT_EQ(reply(q["id"], 0).status, 410);
    q = askQuestion();
    EXPECT_EQ(reply(q["id"], static_cast<long long>(q["choix"].size())).status, 410);
    EXPECT_EQ(reply(q["id"], 0).status, 410);
    EXPECT_EQ(reply("0123456789abcdef", 0).status, 410);
    EXPECT_FALSE(fs::exists(progressPath(dir.path())));
}

TEST_F(LearnApiTest, The66thUnansweredQuestionForgetsAllOthers) {
    onlyThemes({"culture", "sante", "afrique"});
    auto& learn = server->learning();
    std::vector<std::string> ids;
    for (int i = 0; i < 65; ++i) {
        auto q = learn.question("");
        ASSERT_TRUE(q.ok() && q->has_value());
        ids.push_back((*q)->ID);
    }
    // Sixty-five questions are drawn directly; the sixty-sixth, drawn over HTTP, forgets the first
    // and the last of them alike, while it stays answerable itself.
    EXPECT_EQ(learn.pendingCount(), 65u);
    ojson last = askQuestion();
    EXPECT_EQ(reply(ids.front(), 0).status, 410);
    EXPECT_EQ(reply(ids.back(), 0).status, 410);
    EXPECT_EQ(reply(last["id"], 0).status, 200);
}

TEST_F(LearnApiTest, AThemeOfTheTableRestrictsTheDrawEvenWhenDisabled) {
    // Only culture is enabled and the country is SN. Asking for "code" still draws code questions,
    // each with a non-empty "code" field, and "pays" is labelled with the country's name.
    onlyThemes({"culture"}, "SN");
    for (int i = 0; i < 5; ++i) {
        ojson q = askQuestion("code");
        EXPECT_EQ(q["theme"], themeShortLabel("code", audience{}));
        ASSERT_TRUE(q.contains("code")) << q.dump();
        EXPECT_FALSE(q["code"].get<std::string>().empty());
    }
    ojson pays = askQuestion("pays");
    EXPECT_EQ(pays["theme"], countryByCode("SN")->Name);
}

TEST_F(LearnApiTest, AnUnknownOrEmptyThemeDrawsFromTheEnabledThemes) {
    onlyThemes({"sante"});
    // "Sante" differs in case from "sante", so it counts as unknown; all three fall back to the
    // one enabled theme, with 2 to 4 choices and no "code" field.
    for (const char* theme : {"", "inconnu", "Sante"}) {
        ojson q = askQuestion(theme);
        EXPECT_EQ(q["theme"], "Santé & bien-être") << theme;
        EXPECT_FALSE(q.contains("code"));
        EXPECT_GE(q["choix"].size(), 2u);
        EXPECT_LE(q["choix"].size(), 4u);
    }
}

TEST_F(LearnApiTest, NoQuestionAvailableIs404) {
    onlyThemes({});
    // With no theme enabled, no theme, an empty theme and "metier" all answer 404 with the same
    // message.
    for (const char* query : {"", "?theme=", "?theme=metier"}) {
        auto res = send("GET", std::string("/api/apprendre/question") + query);
        EXPECT_EQ(res.status, 404) << query;
        EXPECT_EQ(res.body, "aucune question pour ce thème") << query;
    }
}

TEST_F(LearnApiTest, AnswersAreScoredIntoTheStoredProgress) {
    onlyThemes({"culture"});
    ojson q = askQuestion();
    int good = rightPlace(q["id"]);
    auto res = reply(q["id"], good);
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(res.header("Cache-Control").value_or(""), "no-store");
    ojson r = ojson::parse(res.body);
    EXPECT_EQ(r["juste"], true);
    EXPECT_EQ(r["bonne"], good);
    EXPECT_FALSE(r["explication"].get<std::string>().empty());
    EXPECT_EQ(r.contains("image"), learnPictureFor(q["texte"].get<std::string>()).has_value());
    // The first right answer earns the first badge.
    ASSERT_TRUE(r.contains("fete"));
    std::int64_t xp = r["progression"]["xp"];
    // A right answer is worth 20 xp for a difficult question and 10 otherwise; a wrong one below
    // adds 2.
    EXPECT_EQ(xp, q["difficile"] == true ? 20 : 10);
    EXPECT_EQ(r["progression"]["reponses"], 1);
    EXPECT_EQ(r["progression"]["bonnes"], 1);

    q = askQuestion();
    // (right + 1) modulo the number of choices always differs from right, since there are at least
    // two choices; for example, right 3 of 4 gives 0.
    int wrong = (rightPlace(q["id"]) + 1) % static_cast<int>(q["choix"].size());
    r = ojson::parse(reply(q["id"], wrong).body);
    EXPECT_EQ(r["juste"], false);
    EXPECT_NE(r["bonne"], wrong);
    EXPECT_FALSE(r.contains("fete"));
    EXPECT_EQ(r["progression"]["xp"], xp + 2);

    Progress stored = loadProgress(progressPath(dir.path()));
    EXPECT_EQ(stored.Answered, 2);
    EXPECT_EQ(stored.Correct, 1);
    // ByTheme is 1 after two culture answers, one of them right.
    EXPECT_EQ(stored.ByTheme["culture"], 1);
}

// An answer that cannot be stored is reported, not claimed: the counts are not
// sent, and the same answer may be sent again once the file can be written.
TEST_F(LearnApiTest, AnAnswerThatCannotBeStoredAnswers500) {
    onlyThemes({"culture"});
    ojson q = askQuestion();
    int good = rightPlace(q["id"]);
    const auto path = progressPath(dir.path());
    // A folder at the progress file's path makes the write fail. The 500 is plain text naming the
    // path, carries no "progression" counts, and leaves the folder in place.
    fs::create_directories(path / "dedans");  // a folder where the file should be
    auto res = reply(q["id"], good);
    EXPECT_EQ(res.status, 500);
    EXPECT_NE(res.body.find(pathToUtf8(path)), std::string::npos) << res.body;
    EXPECT_EQ(res.body.find("progression\""), std::string::npos) << "no counts are claimed: " << res.body;
    EXPECT_EQ(res.header("Content-Type").value_or(""), "text/plain; charset=utf-8");
    EXPECT_TRUE(fs::is_directory(path));

    // Once the folder is gone, the same id is accepted and counted once: the failed write neither
    // used up the question nor stored the answer.
    fs::remove_all(path);
    res = reply(q["id"], good);
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(ojson::parse(res.body)["progression"]["reponses"], 1);
    EXPECT_EQ(loadProgress(path).Answered, 1);
}

// A file whose lock another program holds and never gives back: each route waits a
// bounded time, then says so.
TEST_F(LearnApiTest, AHeldLockIsReportedAfterABoundedWait) {
    onlyThemes({"culture"});
    ojson q = askQuestion();
    int good = rightPlace(q["id"]);
    struct row {
        const char* name;
        fs::path file;
        std::function<httpResponse()> send;
    } rows[] = {
        {"an answer, progress held", progressPath(dir.path()), [&] { return reply(q["id"], good); }},
        {"a question, history held", quizHistoryPath(dir.path()),
         [&] { return send("GET", "/api/apprendre/question"); }},
        {"the state, configuration held", configPath(dir.path()), [&] { return send("GET", "/api/state"); }},
        {"the state, progress held", progressPath(dir.path()), [&] { return send("GET", "/api/state"); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::intptr_t held = -1;
        fs::path lockFile = r.file;
        lockFile += ".verrou";
        // The ".verrou" file beside each data file is locked with no wait, as another program
        // would hold it. The route waits, answers 500 with fileBusyError's message, and only then
        // is the lock released.
        ASSERT_EQ(lockSystemFile(lockFile, duration(0), held), systemLock::held);
        auto res = r.send();
        unlockSystemFile(held);
        EXPECT_EQ(res.status, 500);
        EXPECT_EQ(res.body, fileBusyError(r.file).message);
    }
    // Nothing was lost meanwhile: the answer counts once its file is free.
    auto res = reply(q["id"], good);
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(loadProgress(progressPath(dir.path())).Answered, 1);
}

TEST_F(LearnApiTest, AnswerBodiesAreCheckedAndLimitedTo1024Bytes) {
    // An empty body, truncated JSON, an array, a numeric id, a fractional choice and a string
    // choice are each refused with 400.
    for (const char* bad : {"", "{", "[1]", R"({"id": 5, "choix": 0})", R"({"id": "x", "choix": 1.5})",
                            R"({"id": "x", "choix": "1"})"}) {
        auto res = send("POST", "/api/apprendre/reponse", bad);
        EXPECT_EQ(res.status, 400) << bad;
        EXPECT_EQ(res.body, "requête invalide") << bad;
    }
    onlyThemes({"culture"});
    ojson q = askQuestion();
    // Keys named "ID" and "Choix" in other cases are still read and the extra key is ignored;
    // padding with spaces to exactly answerBodyLimit bytes still gives 200.
    std::string body = R"({"ID": ")" + q["id"].get<std::string>() + R"(", "Choix": 0, "autre": [1]})";
    std::string exact = body + std::string(answerBodyLimit - body.size(), ' ');
    EXPECT_EQ(send("POST", "/api/apprendre/reponse", exact).status, 200);
    std::string over = R"({"id": "0123456789abcdef", "choix": 0})";
    // One byte over the limit gets 400 even for well-formed JSON; taking one space off brings it
    // back to the limit, where the unknown id gets 410.
    over += std::string(answerBodyLimit + 1 - over.size(), ' ');
    EXPECT_EQ(send("POST", "/api/apprendre/reponse", over).status, 400);
    over.pop_back();
    EXPECT_EQ(send("POST", "/api/apprendre/reponse", over).status, 410);
}

TEST_F(LearnApiTest, DiscoveryCardsFollowTheCardTable) {
    auto res = send("GET", "/api/apprendre/decouvertes");
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(res.header("Cache-Control").value_or(""), "no-store");
    ojson list = ojson::parse(res.body);
    std::vector<const Card*> expected;
    // The expected list is the card table's "decouverte" cards in table order, each with an image
    // only where pictureFor finds one.
    for (const auto& c : cards())
        if (c.Category == "decouverte") expected.push_back(&c);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i]["texte"], expected[i]->Text);
        EXPECT_EQ(list[i]["source"], expected[i]->Source);
        EXPECT_EQ(list[i].contains("image"), pictureFor(expected[i]->Text) != nullptr);
    }
}

TEST(LearnPicture, ComesFromThePictureTable) {
    ASSERT_FALSE(pictures().empty());
    const auto& [text, pic] = *pictures().begin();
    auto p = learnPictureFor(text);
    ASSERT_TRUE(p);
    // The URL is "illustrations/" + name + ".jpg"; the JSON form has three keys, with "url" first.
    EXPECT_EQ(p->Url, "illustrations/" + pic.name + ".jpg");
    EXPECT_EQ(p->Caption, pic.caption);
    ojson j = *p;
    EXPECT_EQ(j.begin().key(), "url");
    EXPECT_EQ(j.size(), 3u);
    EXPECT_FALSE(learnPictureFor("Une phrase sans image."));
}

TEST_F(LearnApiTest, PictureNamesMustBePlainJpegNames) {
    // Encoded slashes (%2F) and backslashes (%5C), other extensions, no extension, an empty name
    // and an absent jpg all get the same 404.
    for (const char* bad : {"a%2Fb.jpg", "..%2Fposes%2Fjoie.png", "a%5Cb.jpg", "..%5C..%5Cx.jpg", "bamako.png",
                            "bamako", "", "absente.jpg"}) {
        auto res = send("GET", std::string("/illustrations/") + bad);
        EXPECT_EQ(res.status, 404) << bad;
        EXPECT_EQ(res.body, "404 page not found") << bad;
    }
    auto files = embeddedUnder("assets/illustrations/");
    for (auto path : files) {
        if (!path.ends_with(".jpg")) continue;
        auto name = std::string(path.substr(std::string_view("assets/illustrations/").size()));
        auto res = send("GET", "/illustrations/" + name);
        EXPECT_EQ(res.status, 200) << name;
        EXPECT_EQ(res.header("Content-Type").value_or(""), "image/jpeg");
        EXPECT_EQ(res.header("Cache-Control").value_or(""), "max-age=86400");
        EXPECT_EQ(res.body, *embedded(path));
        // Only the first embedded .jpg is fetched before the loop stops.
        break;
    }
}

TEST_F(LearnApiTest, TheRightAnswerLeavesAPlaceItHeldTwiceRunning) {
    onlyThemes({"culture"});
    auto& learn = server->learning();
    for (int i = 0; i < 20; ++i) {
        // Recent places {3, 0, 0} put the right answer at 0 twice running, so each fresh draw has
        // to put it somewhere else; this is checked over 20 draws.
        learn.setRecentPlaces({3, 0, 0});
        auto q = learn.question("");
        ASSERT_TRUE(q.ok() && q->has_value());
        EXPECT_NE(learn.recentPlaces().back(), 0);
    }
    for (int i = 0; i < 12; ++i) {
        auto q = learn.question("");
        ASSERT_TRUE(q.ok() && q->has_value());
    }
    // The list is reset to three places before each of those draws, so it ends with four; twelve
    // more draws would make 16, yet only the 8 most recent are kept.
    EXPECT_EQ(learn.recentPlaces().size(), 8u);
}

}  // namespace learn_server_test
}  // namespace kalmeo
