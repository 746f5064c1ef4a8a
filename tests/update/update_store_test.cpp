/*
 * Tests fetching the latest version over HTTP, and the update store that checks it at most daily,
 * keeps it in a file and announces newer versions once. versionSite is an httpHandler that
 * UpdateCheckTest serves on a real loopback httpServer. Tests change its status, body, redirect
 * target or hold flag, and count the requests it received. tricklingSite is a raw socket server on
 * its own thread, used to prove that the client's deadline covers the whole answer. The fixture
 * pins the local zone to UTC+1 and gives each test a scratch folder for the state file, so stored
 * times and file text are predictable.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <condition_variable>
#include <optional>
#include <thread>

#include "base/files.hpp"
#include "panel/http_server.hpp"
#include "scheduling/config.hpp"
#include "test_support.hpp"
#include "update/http_get.hpp"
#include "update/update_store.hpp"

namespace kalmeo {
namespace update_store_test {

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
        // The request is recorded and waiters are woken before the hold wait, so waitForRequests
        // sees a request even while its answer is held. The wait releases mu, so answer and hold
        // can still run meanwhile.
        changed.wait(lock, [&] { return !holding; });
        // Only the version path redirects, so a followed redirect to another path on the same site
        // gets the normal answer.
        if (!location.empty() && req.target == "/telecharger/version.json")
            return {302, {{"Location", location}}, "ailleurs"};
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
        // Turning hold off wakes every handle call that is waiting to answer.
        changed.notify_all();
    }
    std::size_t requests() {
        std::lock_guard lock(mu);
        return targets.size();
    }
    void waitForRequests(std::size_t n) {
        std::unique_lock lock(mu);
        // There is no timeout, so a request that never comes hangs the test.
        changed.wait(lock, [&] { return targets.size() >= n; });
    }

    std::mutex mu;
    std::condition_variable changed;
    std::vector<std::string> targets;
    int status = 200;
    std::string body = R"({"version": "1.1.0"})";
    std::string location;  // the version file redirects there when set
    // While true, every handle call waits here before answering.
    bool holding = false;
};

// A site that sends the head of its answer at once, then one byte of the body
// every 20 ms (20 s in all) for as long as the client listens; tells when the
// client left.
class tricklingSite {
public:
    // Port 0 lets the system pick a free port, which url() reads back.
    tricklingSite() : acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        // The thread serves a single connection. It reads the request head one byte at a time up
        // to the blank line, then trickles the body.
        thread_ = std::thread([this] {
            boost::system::error_code ec;
            boost::asio::ip::tcp::socket s(ioc_);
            acceptor_.accept(s, ec);
            if (ec) return;
            std::string head;
            char c;
            while (!head.ends_with("\r\n\r\n") && boost::asio::read(s, boost::asio::buffer(&c, 1), ec) == 1)
                head += c;
            // A small declared length: only the pace is wrong.
            std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{";
            boost::asio::write(s, boost::asio::buffer(answer), ec);
            // sent starts at 1 for the "{" already written. At 20 ms per byte, the remaining 999
            // spaces take about 20 s, and a write error means the client has closed.
            for (int sent = 1; !ec && !stop_ && sent < 1000; ++sent) {
                std::this_thread::sleep_for(20ms);
                boost::asio::write(s, boost::asio::buffer(" ", 1), ec);
            }
            // Stopping or sending every byte ends without an error and records nothing, so
            // clientLeft then returns empty.
            if (!ec) return;
            std::lock_guard lock(mu_);
            left_ = std::chrono::steady_clock::now();
            cv_.notify_all();
        });
    }
    // Closing the acceptor makes a pending accept fail, so the thread returns if no client ever
    // came. Otherwise stop_ ends the trickle loop, and join waits in either case.
    ~tricklingSite() {
        stop_ = true;
        boost::system::error_code ec;
        acceptor_.close(ec);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }
    // When the client closed the connection, if it did within the wait.
    std::optional<std::chrono::steady_clock::time_point> clientLeft(std::chrono::seconds wait) {
        std::unique_lock lock(mu_);
        // Returns at once if the departure is already recorded; otherwise it waits up to wait.
        cv_.wait_for(lock, wait, [&] { return left_.has_value(); });
        return left_;
    }

private:
    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::condition_variable cv_;
    std::optional<std::chrono::steady_clock::time_point> left_;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = httpServer::listen("127.0.0.1", 0);
        ASSERT_TRUE(s.ok()) << s.message();
        server = std::move(*s);
        server->serve(site);
        address = "http://" + server->address();
        // The store gets the loopback server's address as its site and a default-constructed
        // fetcher; its requests reach site, as the request counts show.
        store = std::make_unique<updateStore>(updatePath(dir.path()), updateStore::fetcher{}, address);
        cfg = defaultConfig();
    }
    void TearDown() override {
        // Releasing hold first lets any handler still waiting finish before the server is reset.
        site->hold(false);
        server.reset();
    }
    updateState stored() { return store->state(); }
    void storeState(const updateState& s) { store->setState(s); }

    testing::zoneOverride zone{3600};
    testing::scratchDir dir;
    std::shared_ptr<versionSite> site = std::make_shared<versionSite>();
    std::unique_ptr<httpServer> server;
    std::string address;
    std::unique_ptr<updateStore> store;
    Config cfg;
    // At the fixture's UTC+1, t0 is 13:07:09.25 UTC, which is 14:07:09.25 local time.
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
    // Only a 200 answer counts. It must be a JSON object whose version key, matched in any case,
    // is a string of three numbers. That string comes back unchanged, spaces included, while two
    // or four numbers, non-strings, arrays, non-JSON and error statuses all give nullopt.
    for (const auto& r : rows) {
        site->answer(r.status, r.body);
        EXPECT_EQ(fetchLatestVersion(address, 5s), r.version) << r.status << " " << r.body;
    }
    // The last request shows the path that is fetched under the site address.
    EXPECT_EQ(site->targets.back(), "/telecharger/version.json");
    // Nothing is expected to listen on loopback port 1, so the connection fails and no version is
    // given.
    EXPECT_FALSE(fetchLatestVersion("http://127.0.0.1:1", 5s));
}

TEST_F(UpdateCheckTest, BodiesOverTheCapAreRefused) {
    std::string padded = R"({"version": "1.1.0", "notes": ")";
    // fits is exactly httpGetBodyLimit bytes: the prefix, the x padding, then the two closing
    // characters.
    std::string fits = padded + std::string(httpGetBodyLimit - padded.size() - 2, 'x') + "\"}";
    ASSERT_EQ(fits.size(), httpGetBodyLimit);
    site->answer(200, fits);
    EXPECT_EQ(fetchLatestVersion(address, 5s), "1.1.0");
    // One byte over the limit, and 8 MiB (8 << 20), are both refused by httpGet with the same
    // message, and then fetchLatestVersion gives nothing.
    for (std::size_t size : {httpGetBodyLimit + 1, std::size_t(8) << 20}) {
        site->answer(200, padded + std::string(size - padded.size() - 2, 'x') + "\"}");
        auto answer = httpGet(address + "/telecharger/version.json", 5s);
        ASSERT_FALSE(answer.ok()) << size;
        EXPECT_EQ(answer.message(), "réponse trop longue");
        EXPECT_FALSE(fetchLatestVersion(address, 5s)) << size;
    }
}

TEST_F(UpdateCheckTest, RedirectsAreFollowedOnTheSameHostOnly) {
    const std::string port = address.substr(address.rfind(':') + 1);
    site->location = "/ailleurs/version.json";
    EXPECT_EQ(fetchLatestVersion(address, 5s), "1.1.0");
    EXPECT_EQ(site->targets.back(), "/ailleurs/version.json");

    // localhost and [::1] reach this same server but are different host names, so they are refused
    // like a foreign host.
    for (std::string elsewhere : {"http://localhost:" + port + "/version.json", "http://[::1]:" + port + "/v.json",
                                  std::string("http://site-malveillant.exemple/version.json")}) {
        site->location = elsewhere;
        std::size_t before = site->requests();
        auto answer = httpGet(address + "/telecharger/version.json", 5s);
        ASSERT_FALSE(answer.ok()) << elsewhere;
        EXPECT_TRUE(answer.message().starts_with("redirection refusée")) << answer.message();
        // before + 1 means only the first request reached the site, so the redirect was refused
        // rather than followed.
        EXPECT_EQ(site->requests(), before + 1) << "not followed: " << elsewhere;
        EXPECT_FALSE(fetchLatestVersion(address, 5s));
    }
}

TEST(UpdateRedirect, SameHostAndNeverFromHttpsToHttp) {
    struct row {
        const char* from;
        const char* to;
        bool allowed;
    } rows[] = {
        {"https://kalmeo.app/telecharger/version.json", "https://kalmeo.app/v2/version.json", true},
        {"https://kalmeo.app/a", "https://KALMEO.app:8443/b", true},
        {"http://kalmeo.app/a", "https://kalmeo.app/b", true},
        {"http://kalmeo.app/a", "http://kalmeo.app/b", true},
        {"https://kalmeo.app/a", "http://kalmeo.app/b", false},
        {"https://kalmeo.app/a", "https://cdn.kalmeo.app/b", false},
        {"https://kalmeo.app/a", "https://kalmeo.app.exemple/b", false},
        {"https://kalmeo.app/a", "https://kalmeo.app@exemple.com/b", false},
        {"https://kalmeo.app/a", "ftp://kalmeo.app/b", false},
        {"https://kalmeo.app/a", "file:///etc/passwd", false},
        {"https://kalmeo.app/a", "/relative", false},
    };
    // A redirect is allowed only to an absolute http or https URL on the same host, compared in
    // any case and whatever the port, and never from https down to http. Subdomains, longer names,
    // user-info forms, other schemes and relative targets are refused.
    for (const row& r : rows) EXPECT_EQ(redirectAllowed(r.from, r.to), r.allowed) << r.from << " -> " << r.to;
}

// A site that keeps sending a byte now and then must not hold the check, nor a
// worker behind it, past the limit.
TEST(UpdateFetch, ATricklingSiteIsLeftAtTheLimit) {
    tricklingSite slow;
    auto start = std::chrono::steady_clock::now();
    // The site would take about 20 s to send its body, and every read brings a byte. Only a limit
    // on the whole answer, not one per read, can end this within 500 ms.
    auto answer = httpGet(slow.url() + "/telecharger/version.json", 500ms);
    EXPECT_FALSE(answer.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // The client must also close the socket, so the site's next write fails and records the time
    // it left.
    auto left = slow.clientLeft(10s);
    ASSERT_TRUE(left) << "the client kept reading";
    EXPECT_LT(*left - start, 5s);
}

TEST_F(UpdateCheckTest, ASlowSiteIsAbandonedAtTheLimit) {
    // While held, the handler never answers, so only the 300 ms limit can end the fetch.
    site->hold(true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fetchLatestVersion(address, 300ms));
    // Given up long before the site would ever answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // Released so the held handler can return before TearDown resets the server.
    site->hold(false);
}

TEST_F(UpdateCheckTest, FirstCallChecksAtOnceThenOnceADay) {
    // With no stored state, the first call checks at once. It stores the check time and the latest
    // version, with an empty announced version.
    store->checkIfDue(t0, true);
    ASSERT_EQ(site->requests(), 1u);
    EXPECT_EQ(stored(), (updateState{t0, "1.1.0", ""}));

    store->checkIfDue(t0 + 23h + 59min, true);
    EXPECT_EQ(site->requests(), 1u);
    EXPECT_EQ(stored().Checked, t0);

    site->answer(200, R"({"version": "1.2.0"})");
    store->checkIfDue(t0 + 24h, true);
    EXPECT_EQ(site->requests(), 2u);
    EXPECT_EQ(stored(), (updateState{t0 + 24h, "1.2.0", ""}));
}

TEST_F(UpdateCheckTest, AClockSetBackChecksAtOnce) {
    storeState({t0, "1.1.0", "1.1.0"});
    // A stored check time later than now counts as due, so a clock set back a minute does not put
    // off checks for a day. The announced version is kept.
    store->checkIfDue(t0 - 1min, true);
    EXPECT_EQ(site->requests(), 1u);
    EXPECT_EQ(stored(), (updateState{t0 - 1min, "1.1.0", "1.1.0"}));
}

TEST_F(UpdateCheckTest, AFailedCheckChangesNothingAndIsRetried) {
    site->answer(200, R"({"version": "2.0"})");
    // "2.0" is not three numbers, so the check fails and no state file is written at all.
    store->checkIfDue(t0, true);
    EXPECT_EQ(site->requests(), 1u);
    EXPECT_FALSE(fs::exists(updatePath(dir.path())));

    storeState({t0 - 48h, "1.0.5", "1.0.5"});
    std::string before = readFile(updatePath(dir.path())).bytes;
    site->answer(503, "");
    // With a state two days old, a 503 leaves the file byte for byte unchanged. Because the check
    // time is not moved forward, the call an hour later checks again and keeps the announced
    // 1.0.5.
    store->checkIfDue(t0, true);
    EXPECT_EQ(readFile(updatePath(dir.path())).bytes, before);
    site->answer(200, R"({"version": "1.1.0"})");
    store->checkIfDue(t0 + 1h, true);
    EXPECT_EQ(site->requests(), 3u);
    EXPECT_EQ(stored(), (updateState{t0 + 1h, "1.1.0", "1.0.5"}));
}

TEST_F(UpdateCheckTest, AVersionWithSpacesIsKeptAsReceived) {
    site->answer(200, R"({"version": " 1.1.0 "})");
    // The version is stored, saved, offered and announced exactly as received. Its spaces show up
    // as the double spaces in the title.
    store->checkIfDue(t0, true);
    EXPECT_EQ(stored().Latest, " 1.1.0 ");
    EXPECT_NE(readFile(updatePath(dir.path())).bytes.find("\" 1.1.0 \""), std::string::npos);
    auto info = store->available(true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Version, " 1.1.0 ");
    EXPECT_EQ(info->Page, address + "/#telecharger");
    auto note = store->announcement(true);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Title, "Kalmeo  1.1.0  est disponible");
}

TEST_F(UpdateCheckTest, NothingRunsWhenChecksAreNotWanted) {
    // With checks not wanted, no request is made and no file is created.
    store->checkIfDue(t0, false);
    EXPECT_EQ(site->requests(), 0u);
    EXPECT_FALSE(fs::exists(updatePath(dir.path())));
}

TEST_F(UpdateCheckTest, OneCheckAtATimeAndReadersNeverWaitForTheNetwork) {
    // A state 48 h old makes a check due.
    storeState({t0 - 48h, "1.0.7", ""});
    site->hold(true);
    // The first check blocks inside the held site, on its own thread.
    std::thread first([&] { store->checkIfDue(t0, true); });
    site->waitForRequests(1);
    EXPECT_TRUE(store->checking());
    // A second call while a check is running makes no request and returns without waiting for it.
    store->checkIfDue(t0 + 1h, true);
    EXPECT_EQ(site->requests(), 1u);
    // Readers still get the stored 1.0.7 while the fetch is held.
    auto info = store->available(true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Version, "1.0.7");
    site->hold(false);
    first.join();
    EXPECT_EQ(stored(), (updateState{t0, "1.1.0", ""}));
    EXPECT_FALSE(store->checking());
    // After the first check finishes, t0 + 1h is within a day of its check time t0, so nothing is
    // fetched.
    store->checkIfDue(t0 + 1h, true);
    EXPECT_EQ(site->requests(), 1u);
}

TEST_F(UpdateCheckTest, EachNewerVersionIsAnnouncedOnce) {
    // Announcing a version records it as announced in the file. A new store on the same path, and
    // this store too, then stay silent for it, while a later version is announced once more.
    storeState({t0, "1.2.0", ""});
    auto note = store->announcement(true);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Title, "Kalmeo 1.2.0 est disponible");
    EXPECT_EQ(note->Text,
              "Ouvre les réglages de Kalmeo pour la télécharger. Tes réglages et ta progression sont gardés.");
    EXPECT_EQ(stored(), (updateState{t0, "1.2.0", "1.2.0"}));
    // Also after a restart: the store reads its file.
    updateStore again(updatePath(dir.path()), updateStore::fetcher{}, address);
    EXPECT_FALSE(again.announcement(true));

    storeState({t0, "1.3.0", "1.2.0"});
    EXPECT_TRUE(store->announcement(true));
    EXPECT_FALSE(store->announcement(true));
}

TEST_F(UpdateCheckTest, NoNoticeForTheSameOrAnOlderVersionOrWhenOff) {
    struct row {
        const char* latest;
        bool enabled;
    } rows[] = {{"1.0.0", true}, {"0.9.0", true}, {"", true}, {"1.5.0", false}};
    for (const auto& r : rows) {
        // 1.0.0, 0.9.0, an empty latest version, and any version with checks off all give no
        // offer, no notice, and nothing recorded as announced.
        storeState({t0, r.latest, ""});
        EXPECT_FALSE(store->available(r.enabled)) << r.latest;
        EXPECT_FALSE(store->announcement(r.enabled)) << r.latest;
        EXPECT_EQ(stored().Announced, "") << r.latest;
    }
}

TEST(UpdateFile, IsIndentedWithTheTimeInRfc3339) {
    testing::zoneOverride zone(3600);
    updateState s{utcInstant(2024, 3, 5, 13, 7, 9) + 123456789ns, "1.1.0", "1.0.9"};
    // Keys are written in order with two-space indentation. The check time is written at the local
    // offset with full nanoseconds: 13:07:09 UTC is written as 14:07:09+01:00.
    EXPECT_EQ(updateStateText(s), R"({
  "verifie": "2024-03-05T14:07:09.123456789+01:00",
  "derniere_version": "1.1.0",
  "annoncee": "1.0.9"
})");
    EXPECT_EQ(decodeUpdateState(updateStateText(s)), s);
    EXPECT_EQ(decodeUpdateState(updateStateText(updateState{})), updateState{});
    // The zero state's time is written as year 1 in UTC, and it also decodes back to the zero
    // state.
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
    // Each row sets its own offset. -19800 s is -05:30, and 23:30 UTC at +01:00 rolls into the
    // next day and year. Fractions lose their trailing zeros: 500 ms is written .5 and 1 ns is
    // written .000000001.
    for (const auto& r : rows) {
        testing::zoneOverride zone(r.offset);
        EXPECT_EQ(rfc3339(r.t), r.text);
        EXPECT_EQ(parseRfc3339(r.text), r.t) << r.text;
    }
}

TEST(UpdateFile, RefusesMalformedTimes) {
    // Refused inputs: a day that does not exist, a space for T, no offset, a dot with no digits,
    // hour 24, an offset without a colon, a one-digit month, trailing text, and the empty string.
    for (const char* bad : {"2024-02-30T00:00:00Z", "2024-03-05 14:07:09Z", "2024-03-05T14:07:09",
                            "2024-03-05T14:07:09.Z", "2024-03-05T24:00:00Z", "2024-03-05T14:07:09+0100",
                            "2024-3-05T14:07:09Z", "2024-03-05T14:07:09Zjunk", ""})
        EXPECT_FALSE(parseRfc3339(bad)) << bad;
    // 2023 is not a leap year, so February 28 is its last day, and three fraction digits give 999
    // ms.
    EXPECT_EQ(parseRfc3339("2023-02-28T23:59:59.999Z"), utcInstant(2023, 2, 28, 23, 59, 59) + 999ms);
}

TEST(UpdateFile, AnythingUnreadableIsTheZeroState) {
    testing::scratchDir dir;
    updateStore store(updatePath(dir.path() / "absent"), updateStore::fetcher{}, "http://x");
    EXPECT_EQ(store.state(), updateState{});
    // Each text is written after the store was made, and state() still reflects it, so the file is
    // read again on every call. Wrong types, bad times and non-objects all give the zero state.
    for (const char* text : {"", "{", "[]", "null", R"({"verifie": 5})", R"({"verifie": "hier"})",
                             R"({"derniere_version": 1.1})", R"({"annoncee": true})"}) {
        ASSERT_TRUE(saveFileAtomic(updatePath(dir.path() / "absent"), text).ok());
        EXPECT_EQ(store.state(), updateState{}) << text;
    }
    // Keys match in any case and unknown keys are ignored; a missing announced field stays empty.
    ASSERT_TRUE(saveFileAtomic(updatePath(dir.path() / "absent"),
                               R"({"VERIFIE": "2024-03-05T14:07:09Z", "Derniere_Version": "1.2.0", "x": 1})")
                    .ok());
    EXPECT_EQ(store.state(), (updateState{utcInstant(2024, 3, 5, 14, 7, 9), "1.2.0", ""}));
}

TEST(UpdateFile, IsWrittenThroughATemporaryFileInACreatedFolder) {
    testing::scratchDir dir;
    fs::path file = updatePath(dir.path() / "neuf" / "Kalmeo");
    updateStore store(file, updateStore::fetcher{}, "http://x");
    // setState creates the missing folders itself.
    store.setState({utcInstant(2024, 1, 2), "1.0.1", ""});
    EXPECT_TRUE(fs::exists(file));
    // Once the state is saved, the folder holds nothing but the final file.
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(e.path(), file) << "nothing but the file is left";
    EXPECT_EQ(store.state().Latest, "1.0.1");
}

}  // namespace update_store_test
}  // namespace kalmeo
