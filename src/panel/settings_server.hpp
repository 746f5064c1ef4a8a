#pragma once
// The loopback HTTP server of the settings panel: every route lives under a
// random token path and answers only requests addressed to 127.0.0.1 and its port.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.hpp"
#include "base/time.hpp"
#include "panel/http_server.hpp"
#include "panel/install_system.hpp"
#include "panel/learn_server.hpp"
#include "panel/router.hpp"
#include "panel/settings_host.hpp"
#include "scheduling/config.hpp"
#include "update/update_store.hpp"

namespace kalmeo {

inline constexpr std::size_t jsonBodyLimit = 1'048'576;  // 1 MiB
inline constexpr std::size_t uploadLimit = 31'457'280;   // 30 MiB

inline constexpr std::string_view forbiddenText = "interdit";
inline constexpr std::string_view uploadTooLargeText = "image trop lourde (30 Mo au plus)";
inline constexpr std::string_view staleConfigText = "réglages changés entre-temps";
inline constexpr std::string_view tooLateText = "requête arrivée trop tard";
// Milliseconds since 1970 after which a request must not be carried out.
inline constexpr std::string_view deadlineHeader = "Kalmeo-Limite";

struct settingsServerOptions {
    std::filesystem::path dataDir;   // empty: the user's data directory
    updateStore* updates = nullptr;  // null: the process-wide store
    std::function<instant()> clock;  // empty: the wall clock
    std::string site;                // empty: the product web site of the build
};

class settingsServer {
public:
    settingsServer(settingsHost& host, installSystem& system, settingsServerOptions options);
    // The program never stops its server; tests do: this stops listening and waits
    // for the requests in progress.
    ~settingsServer();
    settingsServer(const settingsServer&) = delete;
    settingsServer& operator=(const settingsServer&) = delete;

    std::string url;  // "http://127.0.0.1:<port>/<token>/"
    std::mutex mu;    // serialises the routes that change files or the installation

    const std::string& address() const { return address_; }  // "127.0.0.1:<port>"
    const std::string& prefix() const { return prefix_; }    // "/" + token
    router& routes() { return router_; }
    learnServer& learning() { return *learn_; }
    const std::filesystem::path& dataDir() const { return options_.dataDir; }
    instant currentTime() const { return options_.clock ? options_.clock() : now(); }

    // Listens, makes the token and registers the routes; serving starts with serve().
    result<void> listen();
    void serve();
    // What serve() hands to the listener: the check of where a request comes
    // from, then the routes.
    std::shared_ptr<httpHandler> front();

private:
    friend class settingsFront;
    void addRoutes();
    httpResponse state();

    // The routes' handlers, in the order of the route table.
    httpResponse page(const httpRequest&, const routeParams&);
    httpResponse icon(const httpRequest&, const routeParams&);
    httpResponse getState(const httpRequest&, const routeParams&);
    httpResponse putConfig(const httpRequest& req, const routeParams&);
    httpResponse putAutostart(const httpRequest& req, const routeParams&);
    httpResponse testBreak(const httpRequest&, const routeParams&);
    httpResponse install(const httpRequest& req, const routeParams&);
    httpResponse putDesktop(const httpRequest& req, const routeParams&);
    httpResponse uninstall(const httpRequest&, const routeParams&);
    httpResponse openDownloadPage(const httpRequest&, const routeParams&);
    httpResponse listBackdrops(const httpRequest&, const routeParams&);
    httpResponse addBackdrop(const httpRequest& req, const routeParams&);
    httpResponse removeBackdrop(const httpRequest&, const routeParams& params);
    httpResponse backdropThumbnail(const httpRequest&, const routeParams& params);
    httpResponse font(const httpRequest&, const routeParams& params);
    httpResponse endChime(const httpRequest&, const routeParams&);
    httpResponse startChime(const httpRequest&, const routeParams&);
    httpResponse licences(const httpRequest&, const routeParams&);

    settingsHost& host_;
    installSystem& system_;
    settingsServerOptions options_;
    router router_;
    std::unique_ptr<learnServer> learn_;
    std::string address_;
    std::string prefix_;
    std::unique_ptr<httpServer> http_;  // last: it goes first, while the routes still exist
};

result<std::unique_ptr<settingsServer>> startSettingsServer(settingsHost& host, installSystem& system,
                                                            settingsServerOptions options = {});

// Decodes a JSON object into named switches: keys matched without regard to case,
// unknown keys ignored, null leaves a switch as it is; false for anything else
// that is not a JSON object of booleans where it matters.
bool decodeSwitches(std::string_view body, std::initializer_list<std::pair<std::string_view, bool*>> fields);
// A configuration from a request: missing keys are zero values, then sanitized.
result<Config> configFromRequest(std::string_view body);

}  // namespace kalmeo
