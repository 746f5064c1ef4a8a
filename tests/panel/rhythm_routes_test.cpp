/*
 * Runs the journal routes of the settings server over real HTTP. Each test starts a server on a
 * scratch folder, with a clock that always returns the fixture's fixed `now`, and writes a journal
 * holding three days. It then sends requests under the server's token prefix and checks the JSON
 * answer, the refusal codes or the journal file on disk. The journal's last day is today: one
 * entry sits two days back and one sits twenty days back, so a 7-day window and a 30-day window
 * see different days.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "http_client.hpp"
#include "journal/journal_store.hpp"
#include "panel/rhythm_routes.hpp"
#include "panel/settings_server.hpp"
#include "settings_fakes.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace rhythm_routes_test {

using testing::requestText;
using testing::roundTrip;

class RhythmRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server needs an update store to start; here its callback returns no value.
        store = std::make_unique<updateStore>(
            updatePath(dir.path()), [] { return std::optional<std::string>(); }, "http://site.exemple");
        // The clock lambda captures the fixture, so every request reads `now` at that moment
        // rather than the real time.
        auto s = startSettingsServer(host, install,
                                     {dir.path(), store.get(), [this] { return now; }, "http://site.exemple"});
        ASSERT_TRUE(s.ok()) << s.message();
        server = std::move(*s);
        // The journal is saved before any request, because the routes read it from disk when they
        // answer.
        Journal j;
        // Today's entry has 1140 seconds of rest, which the GET route reports as 19 minutes.
        j.Days["2026-03-12"] = {.Taken = 4, .Skipped = 1, .Postponed = 2, .RestSeconds = 1140, .ActiveMinutes = 190,
                                .LongestStretchMinutes = 85};
        j.Days["2026-03-10"] = {.Taken = 3, .ActiveMinutes = 240};
        j.Days["2026-02-20"] = {.Taken = 1, .ActiveMinutes = 60};
        ASSERT_TRUE(saveFileAtomic(journalPath(dir.path()), journalText(j)).ok());
    }

    // Adds the token prefix and sends the listener address as Host, so the request passes the
    // server's access checks; `headers` adds extra raw header lines.
    httpResponse send(std::string_view method, std::string_view path, std::string_view headers = {}) {
        return roundTrip(server->address(),
                         requestText(method, server->prefix() + std::string(path), server->address(), {}, headers));
    }

    testing::scratchDir dir;
    testing::zoneOverride zone{0};
    instant now = utcInstant(2026, 3, 12, 18, 0, 0);
    testing::fakeHost host;
    testing::fakeInstall install;
    std::unique_ptr<updateStore> store;
    std::unique_ptr<settingsServer> server;
};

// Worked case for 7 days: the list ends today, so index 5 (days - 2) is yesterday, which has no
// entry, and index 4 is the day holding 3 breaks. The entry twenty days back is inside the 30-day
// window but not the 7-day one.
TEST_F(RhythmRoutesTest, TheLastSevenOrThirtyDaysWithTodayAndTheRuns) {
    for (int days : {7, 30}) {
        auto res = send("GET", "/api/rythme?jours=" + std::to_string(days));
        ASSERT_EQ(res.status, 200) << res.body;
        EXPECT_EQ(res.header("Content-Type"), "application/json");
        ojson doc = ojson::parse(res.body, nullptr, false);
        const ojson& list = doc["jours"];
        ASSERT_EQ(list.size(), static_cast<std::size_t>(days));
        EXPECT_EQ(list.back()["date"], "2026-03-12");
        EXPECT_EQ(list.front()["date"], days == 7 ? "2026-03-06" : "2026-02-11");
        EXPECT_EQ(list[days - 2]["pauses_terminees"], 0) << "a missing day is zeros";
        EXPECT_EQ(list[days - 3]["pauses_terminees"], 3);
        // 1140 / 60 = 19 rest minutes.
        EXPECT_EQ(doc["aujourdhui"]["minutes_repos"], 19);
        EXPECT_EQ(doc["aujourdhui"]["minutes_actives"], 190);
        EXPECT_EQ(doc["aujourdhui"]["plus_longue_periode_minutes"], 85);
        // Yesterday is empty, so the run ending today has length 1. The day two back stands alone,
        // so the best run is also 1.
        EXPECT_EQ(doc["serie"]["actuelle"], 1);
        EXPECT_EQ(doc["serie"]["meilleure"], 1);
        std::size_t february = 0;
        // Counts the list entries that carry the older day with its single break.
        for (const auto& d : list) february += d["date"] == "2026-02-20" && d["pauses_terminees"] == 1;
        EXPECT_EQ(february, days == 30 ? 1u : 0u);
    }
}

// Refused queries: no key, an empty value, another number, a leading zero, a sign, a decimal, a
// word, a misspelt key, and the escaped form of 70. Every one must get the same text.
TEST_F(RhythmRoutesTest, ANumberOfDaysOtherThanSevenOrThirtyIsRefusedInFrench) {
    for (const char* query : {"", "?jours=", "?jours=8", "?jours=07", "?jours=-7", "?jours=7.0", "?jours=trente",
                              "?jour=7", "?jours=%37%30"}) {
        auto res = send("GET", std::string("/api/rythme") + query);
        EXPECT_EQ(res.status, 400) << query;
        EXPECT_EQ(res.body, "le nombre de jours doit valoir 7 ou 30") << query;
    }
    // %37 decodes to 7, so the value is compared after percent-decoding.
    EXPECT_EQ(send("GET", "/api/rythme?jours=%37").status, 200) << "the query is decoded";
    // The key need not come first, and other keys are ignored.
    EXPECT_EQ(send("GET", "/api/rythme?autre=1&jours=30").status, 200);
}

TEST_F(RhythmRoutesTest, ErasingEmptiesTheJournal) {
    // 204 means success with no body.
    auto res = send("DELETE", "/api/rythme");
    EXPECT_EQ(res.status, 204) << res.body;
    EXPECT_TRUE(loadJournal(journalPath(dir.path())).Days.empty());
    // After erasing, the same GET still answers, with zeros for today and a best run of 0.
    ojson doc = ojson::parse(send("GET", "/api/rythme?jours=7").body, nullptr, false);
    EXPECT_EQ(doc["aujourdhui"]["pauses_terminees"], 0);
    EXPECT_EQ(doc["serie"]["meilleure"], 0);
}

// The bytes are captured first, so the final comparison proves no refused DELETE touched the
// journal.
TEST_F(RhythmRoutesTest, AWrongTokenHostOrSiteIsRefused) {
    const std::string before = readFile(journalPath(dir.path())).bytes;
    for (const char* method : {"GET", "DELETE"}) {
        SCOPED_TRACE(method);
        const std::string otherToken = "/" + std::string(32, 'a');
        // A 32-character token that is not the server's, and no token at all, both get 404.
        for (std::string target : {otherToken + "/api/rythme?jours=7", std::string("/api/rythme?jours=7")}) {
            auto wrongToken = roundTrip(server->address(), requestText(method, target, server->address()));
            EXPECT_EQ(wrongToken.status, 404) << target;
        }
        // A Host other than the exact listener address gets 403.
        auto wrongHost = roundTrip(server->address(), requestText(method, server->prefix() + "/api/rythme?jours=7",
                                                                  "localhost"));
        EXPECT_EQ(wrongHost.status, 403);
        // A cross-site fetch header or a foreign Origin each get 403 with the short refusal body.
        for (const char* headers : {"Sec-Fetch-Site: cross-site\r\n", "Origin: http://site-malveillant.exemple\r\n"}) {
            auto crossSite = send(method, "/api/rythme?jours=7", headers);
            EXPECT_EQ(crossSite.status, 403) << headers;
            EXPECT_EQ(crossSite.body, "interdit");
        }
    }
    EXPECT_EQ(readFile(journalPath(dir.path())).bytes, before) << "nothing erased";
    // The rhythm path has no PUT route, so the router answers 405.
    EXPECT_EQ(send("PUT", "/api/rythme").status, 405);
}

}  // namespace rhythm_routes_test
}  // namespace kalmeo
