// Runs the settings server over a data directory, with the tool standing in for
// the application: its own status line, autostart kept in memory, and test
// breaks, quits and installation requests printed instead of carried out.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "base/text.hpp"
#include "commands.hpp"
#include "install/install_paths.hpp"
#include "panel/install_system.hpp"
#include "panel/settings_host.hpp"
#include "panel/settings_server.hpp"
#include "scheduling/config.hpp"
#include "scheduling/scheduler.hpp"
#include "update/update_store.hpp"

namespace kalmeo::tool {

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class toolHost final : public settingsHost {
public:
    explicit toolHost(std::filesystem::path dir) : dir_(std::move(dir)) {}

    bool autostartEnabled() override { return autostart_.load(); }
    void setAutostart(bool on) override {
        autostart_ = on;
        say(std::string("démarrage automatique : ") + (on ? "oui" : "non"));
    }
    // The scheduler's line for the configuration on disk; a new cycle starts when
    // the configuration changes or the drawn break time has passed.
    std::string statusText() override {
        std::lock_guard lock(mu_);
        Config cfg = loadConfig(dir_);
        instant t = now();
        if (!(cfg == scheduler_.cfg) || !scheduler_.next.isSet() || scheduler_.next < t) {
            scheduler_.cfg = cfg;
            scheduler_.reschedule(t);
        }
        return scheduler_.status(t, false);
    }
    void requestTestBreak() override { say("pause d'essai demandée"); }
    void quitSoon() override { say("l'application quitterait maintenant"); }
    std::filesystem::path stopOtherInstance() override {
        say("une autre instance serait fermée");
        return {};
    }

private:
    std::filesystem::path dir_;
    std::atomic<bool> autostart_{false};
    std::mutex mu_;
    Scheduler scheduler_;
};

// Which copy the tool pretends to be, so that every form of the panel can be shown.
enum class copyKind { fresh, installed, elsewhere, packaged };

// The developer tool never installs anything: it says what it was asked.
class toolInstall final : public installSystem {
public:
    explicit toolInstall(copyKind kind) : kind_(kind) {}
    bool packaged() override { return kind_ == copyKind::packaged; }
    bool isInstalled() override { return kind_ == copyKind::installed || kind_ == copyKind::packaged; }
    bool installExists() override { return kind_ != copyKind::fresh; }
    bool desktopShortcutExists() override { return false; }
    std::filesystem::path installedExe() override { return kalmeo::installedExe(); }
    result<void> installApp(bool desktop, bool autostart,
                            const std::function<std::filesystem::path()>&) override {
        say(std::string("installation demandée (bureau : ") + (desktop ? "oui" : "non") +
            ", démarrage : " + (autostart ? "oui" : "non") + ")");
        return error{"l'outil de développement n'installe rien"};
    }
    result<void> launchInstalled() override { return error{"l'outil de développement n'installe rien"}; }
    void uninstallApp() override { say("désinstallation demandée"); }
    void setAutostartFor(const std::filesystem::path& exe, bool on) override {
        say("démarrage automatique de " + pathToUtf8(exe) + " : " + (on ? "oui" : "non"));
    }
    void openInBrowser(const std::string& url) override { say("à ouvrir dans le navigateur : " + url); }

private:
    copyKind kind_;
};

std::optional<copyKind> parseCopy(const std::string& name) {
    if (name == "neuve") return copyKind::fresh;
    if (name == "installee") return copyKind::installed;
    if (name == "ailleurs") return copyKind::elsewhere;
    if (name == "paquet") return copyKind::packaged;
    return std::nullopt;
}

}  // namespace

int serveCommand(std::vector<std::string>& args) {
    auto dir = dataDir(args);
    auto kind = parseCopy(takeOption(args, "--copie").value_or("neuve"));
    if (!kind) {
        std::fprintf(stderr, "--copie : neuve, installee, ailleurs ou paquet\n");
        return 2;
    }
    toolHost host(dir);
    toolInstall install(*kind);
    // The update notice comes from the data directory's own "mise-a-jour.json".
    updateStore updates(updatePath(dir));
    settingsServerOptions options;
    options.dataDir = dir;
    options.updates = &updates;
    auto server = startSettingsServer(host, install, options);
    if (!server) {
        std::fprintf(stderr, "Réglages indisponibles : %s\n", server.message().c_str());
        return 1;
    }
    say("Dossier de données : " + pathToUtf8(dir));
    say("Réglages : " + (*server)->url);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace kalmeo::tool
