/*
 * Runs the settings panel's local HTTP server. listen binds a loopback port, draws a random token
 * and registers every route under "/" + token, and serve hands a settingsFront to the listener.
 * settingsFront screens each request by host, fetch site and origin, then by the page's deadline
 * header, before the router picks a member handler from the route table, a learning route or a
 * rhythm route. Handlers that change the configuration, the installation or the backdrops hold mu
 * while doing so; putConfig, putAutostart and putDesktop answer with the full state document.
 */
#include "panel/settings_server.hpp"

#include <array>
#include <charconv>

#include "base/assets.hpp"
#include "base/chime.hpp"
#include "base/files.hpp"
#include "base/json_object.hpp"
#include "base/random.hpp"
#include "base/text.hpp"
#include "panel/licences_page.hpp"
#include "panel/rhythm_routes.hpp"
#include "panel/settings_page.hpp"
#include "panel/settings_state.hpp"
#include "render/backdrop_store.hpp"
#include "render/ico.hpp"
#include "scheduling/config.hpp"
#include "update/site.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

namespace {

// The only names the "/polices/" route serves; any other name gets 404, so that route reaches no
// other embedded asset.
constexpr std::array<std::string_view, 5> fontFiles{"Nunito-Light.ttf", "Nunito-Regular.ttf", "Nunito-Medium.ttf",
                                                    "Nunito-SemiBold.ttf", "Nunito-Italic.ttf"};

// Every field is cleared so decodeConfigOver starts from a blank config: a field the body leaves
// out stays zero, false or empty before sanitized sees it.
Config zeroConfig() {
    Config c;
    c.IntervalMin = c.IntervalMax = c.BreakMinutes = c.WarnSeconds = 0;
    c.AllowSkip = c.Character = c.Meeting = c.CheckUpdates = c.NaturalPause = c.EndChime = c.StartChime = false;
    c.Categories.reset();
    c.Custom.reset();
    c.QuizThemes.reset();
    c.Quiz.clear();
    c.Decor.clear();
    c.Country.clear();
    c.Job.clear();
    c.WorkHours = {};
    return c;
}

httpResponse noContent() { return {204, {}, {}}; }

// The revision a save was made over: "revision" (any letter case), a whole number;
// nothing when absent or null, an error for any other value.
result<std::optional<std::uint64_t>> requestedRevision(std::string_view body) {
    // Parsing does not throw; a body that is not a JSON object gives no revision rather than an
    // error.
    ojson doc = ojson::parse(body.begin(), body.end(), nullptr, false);
    if (!doc.is_object()) return std::optional<std::uint64_t>{};
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // The first non-null key equal to "revision" ignoring ASCII case decides, and a null one
        // is skipped so a later key can answer: {"Revision": 3} gives 3, while {"revision": -1} or
        // a string is an error.
        if (!equalsIgnoreCaseAscii(it.key(), "revision") || it.value().is_null()) continue;
        if (!it.value().is_number_unsigned()) return error{std::string(badRequestText)};
        return std::optional<std::uint64_t>{it.value().get<std::uint64_t>()};
    }
    return std::optional<std::uint64_t>{};
}

// A page that gave up waiting for an answer says so in advance: the header holds
// the time (milliseconds since 1970, the machine's own clock) after which the
// request must not be carried out, so a server that was stalled does not act on
// it later behind the page's back. Malformed: treated as already passed.
bool arrivedTooLate(const httpRequest& r) {
    // Without the header the request is always carried out.
    auto limit = findHeader(r.headers, deadlineHeader);
    if (!limit) return false;
    std::int64_t ms = 0;
    auto [end, ec] = std::from_chars(limit->data(), limit->data() + limit->size(), ms);
    // A non-number or trailing characters make the deadline count as passed, so "12abc" is
    // answered with 410.
    if (ec != std::errc() || end != limit->data() + limit->size()) return true;
    // Compares against the current wall clock in milliseconds: a deadline of 1000 with the clock
    // at 1001 ms is too late.
    return now().nanos() / 1'000'000 > ms;
}

httpResponse fileResponse(std::string body, std::string_view type) {
    // Everything answered through here may be cached for a day (86400 seconds).
    return {200, {{"Content-Type", std::string(type)}, {"Cache-Control", "max-age=86400"}}, std::move(body)};
}

// The backdrop ids as a JSON array, the answer of the list, add and remove routes.
ojson idList(const fs::path& dataDir) { return ojson(listBackdrops(dataDir)); }

// 16 random bytes as 32 hexadecimal digits; nothing when the system's source fails,
// since a guessable token would open the panel to any local web page.
std::optional<std::string> makeToken() {
    unsigned char bytes[16];
    // A failing source gives nothing and listen then refuses to start.
    if (!cryptoRandom(bytes, sizeof bytes)) return std::nullopt;
    return hexText(bytes, sizeof bytes);
}

}  // namespace

// Sets only the listed flags, matching keys ignoring ASCII case; an absent or null key leaves the
// caller's default, unlisted keys are ignored, and any other non-boolean value refuses the body.
// Flags set before the refused key keep their new value, so callers must not use them after false.
// Example: {"enabled": true} sets "Enabled"; {"Enabled": "yes"} gives false.
bool decodeSwitches(std::string_view body, std::initializer_list<std::pair<std::string_view, bool*>> fields) {
    auto doc = decodeObject(body);
    if (!doc) return false;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        for (const auto& [name, field] : fields) {
            if (!equalsIgnoreCaseAscii(it.key(), name)) continue;
            if (it.value().is_boolean()) *field = it.value().get<bool>();
            else if (!it.value().is_null()) return false;
        }
    }
    return true;
}

result<Config> configFromRequest(std::string_view body) {
    auto decoded = decodeConfigOver(body, zeroConfig());
    if (!decoded) return error{decoded.message()};
    // A decode failure keeps its message; a decoded config always passes through sanitized before
    // it is returned.
    return sanitized(std::move(*decoded));
}

// Refuses requests addressed to any other name than the listener's own address
// (a web page could otherwise reach the server through a name that resolves to
// the loopback address), and requests that the browser says come from another
// site: a page elsewhere that learned the token could make the browser send
// simple POSTs (a text/plain body needs no preflight). The panel's own page sends
// "Sec-Fetch-Site: same-origin" and its own origin; a window opening the address
// sends "none"; tools send neither header. The rest goes to the router.
class settingsFront final : public httpHandler {
public:
    explicit settingsFront(settingsServer& s) : s_(s) {}
    std::size_t bodyLimit(const httpRequest& head) const override {
        // A refused request gets a limit of 0, so any body it carries is marked too large before
        // handle answers 403.
        return allowed(head) ? s_.router_.bodyLimit(head) : 0;
    }
    httpResponse handle(const httpRequest& request) override {
        // The site check comes before the deadline, so a refused request gets 403 even when its
        // deadline has passed.
        if (!allowed(request)) return textResponse(403, forbiddenText);
        if (arrivedTooLate(request)) return textResponse(410, tooLateText);
        return s_.router_.dispatch(request);
    }

private:
    bool allowed(const httpRequest& r) const {
        // The Host must equal the listener's own address string exactly; a name such as
        // "localhost" differs and is refused.
        if (r.host != s_.address_) return false;
        // An absent header passes; only "same-origin" and "none" are accepted when it is present.
        if (auto site = findHeader(r.headers, "Sec-Fetch-Site"); site && *site != "same-origin" && *site != "none")
            return false;
        if (auto origin = findHeader(r.headers, "Origin"); origin && *origin != "http://" + s_.address_) return false;
        return true;
    }

    settingsServer& s_;
};

settingsServer::settingsServer(settingsHost& host, installSystem& system, settingsServerOptions options)
    : host_(host), system_(system), options_(std::move(options)) {
    // Empty options fall back to the configuration directory, the product site and the shared
    // update checker.
    if (options_.dataDir.empty()) options_.dataDir = configDir();
    if (options_.site.empty()) options_.site = productSite();
    if (!options_.updates) options_.updates = &updates();
    // The learning server reads time through this server's currentTime, so both follow the same
    // clock.
    learn_ = std::make_unique<learnServer>(options_.dataDir, [this] { return currentTime(); });
}

// The listener is released first, while the router, learn_ and the references it serves are still
// alive.
settingsServer::~settingsServer() { http_.reset(); }

// Port 0 lets the system pick a free port; http_ is set only once both the listener and the token
// exist, and routes are added last because their paths need prefix_.
result<void> settingsServer::listen() {
    auto listener = httpServer::listen("127.0.0.1", 0);
    if (!listener) return error{listener.message()};
    auto token = makeToken();
    if (!token) return error{"source aléatoire indisponible"};
    http_ = std::move(*listener);
    address_ = http_->address();
    prefix_ = "/" + *token;
    // The trailing "/" matters: "/token" without it does not match the page route "/".
    url = "http://" + address_ + prefix_ + "/";
    addRoutes();
    return {};
}

// Each call makes a new front holding a reference to this server, so the server must outlive the
// listener's use of it.
std::shared_ptr<httpHandler> settingsServer::front() { return std::make_shared<settingsFront>(*this); }

void settingsServer::serve() { http_->serve(front()); }

httpResponse settingsServer::state() {
    // Built afresh on every call from the host, the install system, the update checker, the data
    // directory and the current time; a failure answers 500 with its message.
    auto doc = settingsState({host_, system_, *options_.updates, options_.dataDir, currentTime()});
    if (!doc) return textResponse(500, doc.message());
    return jsonResponse(*doc);
}

namespace {

// A route under the token path and the server's handler that answers it.
struct settingsRoute {
    std::string_view method;
    std::string_view path;
    std::size_t bodyLimit;
    httpResponse (settingsServer::*handler)(const httpRequest&, const routeParams&);
};

}  // namespace

void settingsServer::addRoutes() {
    using s = settingsServer;
    // Paths are relative to prefix_; a body limit of 0 means the route takes no body, so the
    // router refuses one with 413.
    static constexpr settingsRoute table[] = {
        {"GET", "/", 0, &s::page},
        {"GET", "/icone.ico", 0, &s::icon},
        {"GET", "/api/state", 0, &s::getState},
        {"PUT", "/api/config", jsonBodyLimit, &s::putConfig},
        {"PUT", "/api/autostart", jsonBodyLimit, &s::putAutostart},
        {"POST", "/api/test", 0, &s::testBreak},
        {"POST", "/api/install", jsonBodyLimit, &s::install},
        {"PUT", "/api/desktop", jsonBodyLimit, &s::putDesktop},
        {"POST", "/api/uninstall", 0, &s::uninstall},
        {"POST", "/api/mise-a-jour/page", 0, &s::openDownloadPage},
        {"GET", "/api/fonds", 0, &s::listBackdrops},
        {"POST", "/api/fonds", uploadLimit, &s::addBackdrop},
        {"DELETE", "/api/fonds/{id}", 0, &s::removeBackdrop},
        {"GET", "/fonds/{id}", 0, &s::backdropThumbnail},
        {"GET", "/polices/{name...}", 0, &s::font},
        // The chimes, so that the page can play what the program will play.
        {"GET", "/son/fin.wav", 0, &s::endChime},
        {"GET", "/son/debut.wav", 0, &s::startChime},
        {"GET", "/licences", 0, &s::licences},
    };
    // Each entry becomes a handler bound to this server and the member pointer; the learning and
    // rhythm routes are added after the table.
    for (const settingsRoute& r : table)
        router_.add(r.method, prefix_ + std::string(r.path), r.bodyLimit,
                    [this, handler = r.handler](const httpRequest& req, const routeParams& params) {
                        return (this->*handler)(req, params);
                    });
    learn_->registerRoutes(router_, prefix_);
    addRhythmRoutes(router_, prefix_, options_.dataDir, [this] { return currentTime(); });
}

httpResponse settingsServer::page(const httpRequest&, const routeParams&) {
    return {200,
            {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}},
            std::string(settingsPage())};
}

httpResponse settingsServer::icon(const httpRequest&, const routeParams&) {
    static const std::string bytes = appIconICO();
    return fileResponse(bytes, "image/x-icon");
}

httpResponse settingsServer::getState(const httpRequest&, const routeParams&) { return state(); }

httpResponse settingsServer::putConfig(const httpRequest& req, const routeParams&) {
    // This route has a positive limit, so a too-large body reaches here and is answered with 400.
    if (req.bodyTooLarge) return textResponse(400, badRequestText);
    auto cfg = configFromRequest(req.body);
    // Both are read from the same body, and either failing gives 400.
    auto revision = requestedRevision(req.body);
    if (!cfg || !revision) return textResponse(400, badRequestText);
    {
        std::lock_guard lock(mu);
        // mu keeps this save apart from installs and backdrop changes; a stale revision answers
        // 409 and nothing is saved.
        auto saved = saveConfigOver(*cfg, options_.dataDir, *revision);
        if (saved.outcome == saveOutcome::stale) return textResponse(409, staleConfigText);
        if (saved.outcome == saveOutcome::failed) return textResponse(500, saved.message);
    }
    // The state is read after the lock is released.
    return state();
}

httpResponse settingsServer::putAutostart(const httpRequest& req, const routeParams&) {
    bool enabled = false;
    if (req.bodyTooLarge || !decodeSwitches(req.body, {{"Enabled", &enabled}}))
        return textResponse(400, badRequestText);
    // A copy started from elsewhere while an installed copy exists switches the
    // installed one, which is the copy that should start at logon.
    if (system_.packaged() || system_.isInstalled() || !system_.installExists())
        host_.setAutostart(enabled);
    else
        system_.setAutostartFor(system_.installedExe(), enabled);
    return state();
}

httpResponse settingsServer::testBreak(const httpRequest&, const routeParams&) {
    host_.requestTestBreak();
    return noContent();
}

httpResponse settingsServer::install(const httpRequest& req, const routeParams&) {
    // Both choices stay false when the body leaves them out or sets them to null.
    bool desktop = false, autostart = false;
    if (req.bodyTooLarge || !decodeSwitches(req.body, {{"Desktop", &desktop}, {"Autostart", &autostart}}))
        return textResponse(400, badRequestText);
    std::lock_guard lock(mu);
    // Read under mu before installing: a first install launches the installed copy and quits this
    // one, a reinstall only answers with "relaunch" false.
    bool wasInstalled = system_.isInstalled();
    // Given to installApp so another running instance can be closed before its files are replaced.
    auto closeOther = [this] { return host_.stopOtherInstance(); };
    if (auto done = system_.installApp(desktop, autostart, closeOther); !done) return textResponse(500, done.message());
    if (!wasInstalled) {
        // A failed launch answers 500 although the install is done, and this copy keeps running.
        if (auto launched = system_.launchInstalled(); !launched) return textResponse(500, launched.message());
        host_.quitSoon();
    }
    ojson answer = ojson::object();
    answer["relaunch"] = !wasInstalled;
    return jsonResponse(answer);
}

httpResponse settingsServer::putDesktop(const httpRequest& req, const routeParams&) {
    bool enabled = false;
    if (req.bodyTooLarge || !decodeSwitches(req.body, {{"Enabled", &enabled}}))
        return textResponse(400, badRequestText);
    {
        std::lock_guard lock(mu);
        // Reinstalls with the new desktop choice and the current autostart, with no callback to
        // close another instance.
        if (auto done = system_.installApp(enabled, host_.autostartEnabled(), {}); !done)
            return textResponse(500, done.message());
    }
    return state();
}

httpResponse settingsServer::uninstall(const httpRequest&, const routeParams&) {
    {
        // Under mu the other instance is stopped before the files are removed; quitSoon comes
        // after the lock, so the 204 can still leave.
        std::lock_guard lock(mu);
        host_.stopOtherInstance();
        system_.uninstallApp();
    }
    host_.quitSoon();
    return noContent();
}

httpResponse settingsServer::openDownloadPage(const httpRequest&, const routeParams&) {
    // Opens the download page of the configured site in the browser and answers at once.
    system_.openInBrowser(downloadPage(options_.site));
    return noContent();
}

httpResponse settingsServer::listBackdrops(const httpRequest&, const routeParams&) {
    return jsonResponse(idList(options_.dataDir));
}

httpResponse settingsServer::addBackdrop(const httpRequest& req, const routeParams&) {
    // This route has a positive limit, so a too-large upload reaches here and gets 413 with its
    // own text.
    if (req.bodyTooLarge) return textResponse(413, uploadTooLargeText);
    std::lock_guard lock(mu);
    // Under mu, so two uploads or an upload and a removal do not change the folder at once; a
    // refused image answers 400 with the reason.
    auto id = saveBackdrop(req.body, options_.dataDir);
    if (!id) return textResponse(400, id.message());
    return jsonResponse(idList(options_.dataDir));
}

httpResponse settingsServer::removeBackdrop(const httpRequest&, const routeParams& params) {
    std::lock_guard lock(mu);
    // An id that cannot be removed answers 404.
    if (!deleteBackdrop(params.at("id"), options_.dataDir)) return textResponse(404, notFoundText);
    return jsonResponse(idList(options_.dataDir));
}

httpResponse settingsServer::backdropThumbnail(const httpRequest&, const routeParams& params) {
    const std::string& id = params.at("id");
    // Only ids of the backdrop form reach the file path; a missing or unreadable thumbnail is also
    // 404.
    if (!isBackdropID(id)) return textResponse(404, notFoundText);
    auto file = readFile(backdropMiniPath(id, options_.dataDir));
    if (file.status != readStatus::ok) return textResponse(404, notFoundText);
    return fileResponse(std::move(file.bytes), "image/jpeg");
}

httpResponse settingsServer::font(const httpRequest&, const routeParams& params) {
    // Trailing slashes are dropped and only the last segment kept: "a/b/Nunito-Regular.ttf/" gives
    // "Nunito-Regular.ttf". With no slash, rfind gives npos and npos + 1 wraps to 0, keeping the
    // whole name.
    std::string_view name = params.at("name");
    while (name.ends_with('/')) name.remove_suffix(1);
    name = name.substr(name.rfind('/') + 1);
    for (auto file : fontFiles) {
        if (name != file) continue;
        // A listed name whose file is not embedded falls through to 404.
        if (auto bytes = embedded("assets/fonts/" + std::string(file)))
            return fileResponse(std::string(*bytes), "font/ttf");
    }
    return textResponse(404, notFoundText);
}

httpResponse settingsServer::endChime(const httpRequest&, const routeParams&) {
    // The chime is built on every request and served with the same day-long cache header as the
    // fonts.
    return fileResponse(chimeWav(chime::breakEnd), "audio/wav");
}

httpResponse settingsServer::startChime(const httpRequest&, const routeParams&) {
    return fileResponse(chimeWav(chime::breakStart), "audio/wav");
}

httpResponse settingsServer::licences(const httpRequest&, const routeParams&) {
    // Built on every request and sent without a cache header.
    return {200, {{"Content-Type", "text/html; charset=utf-8"}}, licencesPage()};
}

result<std::unique_ptr<settingsServer>> startSettingsServer(settingsHost& host, installSystem& system,
                                                            settingsServerOptions options) {
    // Listens before serving, since serve uses http_, which exists only after a successful listen;
    // on failure the server is destroyed here.
    auto server = std::make_unique<settingsServer>(host, system, std::move(options));
    if (auto listening = server->listen(); !listening) return error{listening.message()};
    server->serve();
    return server;
}

}  // namespace kalmeo
