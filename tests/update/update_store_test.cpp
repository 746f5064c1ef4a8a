#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "base/files.hpp"
#include "panel/http_server.hpp"
#include "test_support.hpp"
#include "update/update_store.hpp"

namespace kalmeo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The product web site, on the loopback: answers the version file with a chosen
// status and body, and can hold its answers until released.
class versionSite final : public httpHandler {
public:
    std::size_t bodyLimit(const httpRequest&) const override { return 0; }
    httpResponse handle(const httpRequest& req) override {
        std::unique_lock lock(mu);
        targets.push_back(req.target);
        changed.notify_all();
        changed.wait(lock, [&] { return !holding; });
        return {status, {{"Content-Type", "application/json"}}, body};
    }
    void answer(int s, std::string b) {
        std::lock_guard lock(mu);
        status = s;
        body = std::move(b);
    }
    void hold(bool on) {
        std::lock_guard lock(mu);
        holding = on;
        changed.notify_all();
    }
    std::size_t requests() {
        std::lock_guard lock(mu);
        return targets.size();
    }
    void waitForRequests(std::size_t n) {
        std::unique_lock lock(mu);
        changed.wait(lock, [&] { return targets.size() >= n; });
    }

    std::mutex mu;
    std::condition_variable changed;
    std::vector<std::string> targets;
    int status = 200;
    std::string body = R"({"version": "1.1.0"})";
    bool holding = false;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = httpServer::listen("127.0.0.1", 0);
        ASSERT_TRUE(s.ok()) << s.message();
        server = std::move(*s);
        server->serve(site);
        address = "http://" + server->address();
        store = std::make_unique<updateStore>(updatePath(dir.path()), updateStore::fetcher{}, address);
        cfg = defaultConfig();
    }
    void TearDown() override {
        site->hold(false);
        server.reset();
    }
    updateState stored() {
        std::lock_guard lock(store->mu);
        return store->read();
    }
    void storeState(const updateState& s) {
        std::lock_guard lock(store->mu);
        store->write(s);
    }

    testing::zoneOverride zone{3600};
    testing::scratchDir dir;
    std::shared_ptr<versionSite> site = std::make_shared<versionSite>();
    std::unique_ptr<httpServer> server;
    std::string address;
    std::unique_ptr<updateStore> store;
    Config cfg;
    instant t0 = utcInstant(2024, 3, 5, 13, 7, 9) + 250ms;
};

TEST_F(UpdateCheckTest, FetchAcceptsOnlyAVersionIn200Answers) {
    struct row {
        int status;
        const char* body;
        std::optional<std::string> version;
    } rows[] = {
        {200, R"({"version": "1.1.0"})", "1.1.0"},
        {200, R"({"version": " 1.1.0 ", "notes": [1]})", " 1.1.0 "},
        {200, R"({"VERSION": "1.2.3"})", "1.2.3"},
        {200, R"({"version": "2.0"})", std::nullopt},
        {200, R"({"version": "1.0.0.1"})", std::nullopt},
        {200, R"({"version": 1})", std::nullopt},
        {200, R"({"version": null})", std::nullopt},
        {200, R"({})", std::nullopt},
        {200, R"(["1.1.0"])", std::nullopt},
        {200, "pas du JSON", std::nullopt},
        {404, R"({"version": "1.1.0"})", std::nullopt},
        {500, R"({"version": "1.1.0"})", std::nullopt},
    };
    for (const auto& r : rows) {
        site->answer(r.status, r.body);
        EXPECT_EQ(fetchLatestVersion(address, 5s), r.version) << r.status << " " << r.body;
    }
    EXPECT_EQ(site->targets.back(), "/telecharger/version.json");
    EXPECT_FALSE(fetchLatestVersion("http://127.0.0.1:1", 5s));
}

TEST_F(UpdateCheckTest, ASlowSiteIsAbandonedAtTheLimit) {
    site->hold(true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fetchLatestVersion(address, 300ms));
    // Given up long before the site would ever answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    site->hold(false);
}

TEST_F(UpdateCheckTest, FirstCallChecksAtOnceThenOnceADay) {
    store->checkIfDue(t0, cfg, false);
    ASSERT_EQ(site->requests(), 1u);
    EXPECT_EQ(stored(), (updateState{t0, "1.1.0", ""}));

    store->checkIfDue(t0 + 23h + 59min, cfg, false);
    EXPECT_EQ(site->requests(), 1u);
    EXPECT_EQ(stored().Checked, t0);

    site->answer(200, R"({"version": "1.2.0"})");
    store->checkIfDue(t0 + 24h, cfg, false);
    EXPECT_EQ(site->requests(), 2u);
    EXPECT_EQ(stored(), (updateState{t0 + 24h, "1.2.0", ""}));
}

TEST_F(UpdateCheckTest, AClockSetBackChecksAtOnce) {
    storeState({t0, "1.1.0", "1.1.0"});
    store->checkIfDue(t0 - 1min, cfg, false);
    EXPECT_EQ(site->requests(), 1u);
    EXPECT_EQ(stored(), (updateState{t0 - 1min, "1.1.0", "1.1.0"}));
}

TEST_F(UpdateCheckTest, AFailedCheckChangesNothingAndIsRetried) {
    site->answer(200, R"({"version": "2.0"})");
    store->checkIfDue(t0, cfg, false);
    EXPECT_EQ(site->requests(), 1u);
    EXPECT_FALSE(fs::exists(updatePath(dir.path())));

    storeState({t0 - 48h, "1.0.5", "1.0.5"});
    std::string before = readFile(updatePath(dir.path())).bytes;
    site->answer(503, "");
    store->checkIfDue(t0, cfg, false);
    EXPECT_EQ(readFile(updatePath(dir.path())).bytes, before);
    site->answer(200, R"({"version": "1.1.0"})");
    store->checkIfDue(t0 + 1h, cfg, false);
    EXPECT_EQ(site->requests(), 3u);
    EXPECT_EQ(stored(), (updateState{t0 + 1h, "1.1.0", "1.0.5"}));
}

TEST_F(UpdateCheckTest, AVersionWithSpacesIsKeptAsReceived) {
    site->answer(200, R"({"version": " 1.1.0 "})");
    store->checkIfDue(t0, cfg, false);
    EXPECT_EQ(stored().Latest, " 1.1.0 ");
    EXPECT_NE(readFile(updatePath(dir.path())).bytes.find("\" 1.1.0 \""), std::string::npos);
    auto info = store->available(cfg, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Version, " 1.1.0 ");
    EXPECT_EQ(info->Page, address + "/#telecharger");
    auto note = store->announcement(cfg, false);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Title, "Kalmeo  1.1.0  est disponible");
}

TEST_F(UpdateCheckTest, NothingRunsWhenChecksAreOffOrThePackageIsUpdatedByTheStore) {
    Config off = cfg;
    off.CheckUpdates = false;
    store->checkIfDue(t0, off, false);
    store->checkIfDue(t0, cfg, true);
    EXPECT_EQ(site->requests(), 0u);
    EXPECT_FALSE(fs::exists(updatePath(dir.path())));
}

TEST_F(UpdateCheckTest, OneCheckAtATimeAndReadersNeverWaitForTheNetwork) {
    storeState({t0 - 48h, "1.0.7", ""});
    site->hold(true);
    std::thread first([&] { store->checkIfDue(t0, cfg, false); });
    site->waitForRequests(1);
    {
        std::lock_guard lock(store->mu);
        EXPECT_TRUE(store->busy);
    }
    store->checkIfDue(t0 + 1h, cfg, false);
    EXPECT_EQ(site->requests(), 1u);
    auto info = store->available(cfg, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Version, "1.0.7");
    site->hold(false);
    first.join();
    EXPECT_EQ(stored(), (updateState{t0, "1.1.0", ""}));
    EXPECT_FALSE(store->busy);
    store->checkIfDue(t0 + 1h, cfg, false);
    EXPECT_EQ(site->requests(), 1u);
}

TEST_F(UpdateCheckTest, EachNewerVersionIsAnnouncedOnce) {
    storeState({t0, "1.2.0", ""});
    auto note = store->announcement(cfg, false);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Title, "Kalmeo 1.2.0 est disponible");
    EXPECT_EQ(note->Text,
              "Ouvre les réglages de Kalmeo pour la télécharger. Tes réglages et ta progression sont gardés.");
    EXPECT_EQ(stored(), (updateState{t0, "1.2.0", "1.2.0"}));
    // Also after a restart: the store reads its file.
    updateStore again(updatePath(dir.path()), updateStore::fetcher{}, address);
    EXPECT_FALSE(again.announcement(cfg, false));

    storeState({t0, "1.3.0", "1.2.0"});
    EXPECT_TRUE(store->announcement(cfg, false));
    EXPECT_FALSE(store->announcement(cfg, false));
}

TEST_F(UpdateCheckTest, NoNoticeForTheSameOrAnOlderVersionOrWhenOff) {
    Config off = cfg;
    off.CheckUpdates = false;
    struct row {
        const char* latest;
        const Config& c;
        bool packaged;
    } rows[] = {{"1.0.0", cfg, false}, {"0.9.0", cfg, false}, {"", cfg, false},
                {"1.5.0", off, false}, {"1.5.0", cfg, true}};
    for (const auto& r : rows) {
        storeState({t0, r.latest, ""});
        EXPECT_FALSE(store->available(r.c, r.packaged)) << r.latest;
        EXPECT_FALSE(store->announcement(r.c, r.packaged)) << r.latest;
        EXPECT_EQ(stored().Announced, "") << r.latest;
    }
}

TEST(UpdateFile, IsIndentedWithTheTimeInRfc3339) {
    testing::zoneOverride zone(3600);
    updateState s{utcInstant(2024, 3, 5, 13, 7, 9) + 123456789ns, "1.1.0", "1.0.9"};
    EXPECT_EQ(updateStateText(s), R"({
  "verifie": "2024-03-05T14:07:09.123456789+01:00",
  "derniere_version": "1.1.0",
  "annoncee": "1.0.9"
})");
    EXPECT_EQ(decodeUpdateState(updateStateText(s)), s);
    EXPECT_EQ(decodeUpdateState(updateStateText(updateState{})), updateState{});
    EXPECT_NE(updateStateText(updateState{}).find("\"0001-01-01T00:00:00Z\""), std::string::npos);
}

TEST(UpdateFile, TimesFollowTheLocalOffset) {
    instant t = utcInstant(2024, 12, 31, 23, 30, 0);
    struct row {
        int offset;
        instant t;
        const char* text;
    } rows[] = {
        {0, t, "2024-12-31T23:30:00Z"},
        {-19800, t, "2024-12-31T18:00:00-05:30"},
        {3600, t + 500ms, "2025-01-01T00:30:00.5+01:00"},
        {7200, t + 1ns, "2025-01-01T01:30:00.000000001+02:00"},
    };
    for (const auto& r : rows) {
        testing::zoneOverride zone(r.offset);
        EXPECT_EQ(rfc3339(r.t), r.text);
        EXPECT_EQ(parseRfc3339(r.text), r.t) << r.text;
    }
}

TEST(UpdateFile, RefusesMalformedTimes) {
    for (const char* bad : {"2024-02-30T00:00:00Z", "2024-03-05 14:07:09Z", "2024-03-05T14:07:09",
                            "2024-03-05T14:07:09.Z", "2024-03-05T24:00:00Z", "2024-03-05T14:07:09+0100",
                            "2024-3-05T14:07:09Z", "2024-03-05T14:07:09Zjunk", ""})
        EXPECT_FALSE(parseRfc3339(bad)) << bad;
    EXPECT_EQ(parseRfc3339("2023-02-28T23:59:59.999Z"), utcInstant(2023, 2, 28, 23, 59, 59) + 999ms);
}

TEST(UpdateFile, AnythingUnreadableIsTheZeroState) {
    testing::scratchDir dir;
    updateStore store(updatePath(dir.path() / "absent"), updateStore::fetcher{}, "http://x");
    std::lock_guard lock(store.mu);
    EXPECT_EQ(store.read(), updateState{});
    for (const char* text : {"", "{", "[]", "null", R"({"verifie": 5})", R"({"verifie": "hier"})",
                             R"({"derniere_version": 1.1})", R"({"annoncee": true})"}) {
        ASSERT_TRUE(saveFileAtomic(updatePath(dir.path() / "absent"), text).ok());
        EXPECT_EQ(store.read(), updateState{}) << text;
    }
    ASSERT_TRUE(saveFileAtomic(updatePath(dir.path() / "absent"),
                               R"({"VERIFIE": "2024-03-05T14:07:09Z", "Derniere_Version": "1.2.0", "x": 1})")
                    .ok());
    EXPECT_EQ(store.read(), (updateState{utcInstant(2024, 3, 5, 14, 7, 9), "1.2.0", ""}));
}

TEST(UpdateFile, IsWrittenThroughATemporaryFileInACreatedFolder) {
    testing::scratchDir dir;
    fs::path file = updatePath(dir.path() / "neuf" / "Kalmeo");
    updateStore store(file, updateStore::fetcher{}, "http://x");
    {
        std::lock_guard lock(store.mu);
        store.write({utcInstant(2024, 1, 2), "1.0.1", ""});
    }
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fs::path(file).concat(".tmp")));
    std::lock_guard lock(store.mu);
    EXPECT_EQ(store.read().Latest, "1.0.1");
}

}  // namespace
}  // namespace kalmeo
