#pragma once
// A host and an installation layer that record what the settings server asks of them.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "panel/install_system.hpp"
#include "panel/settings_host.hpp"

namespace kalmeo::testing {

class fakeHost final : public settingsHost {
public:
    // An atomic read, so it needs no lock.
    bool autostartEnabled() override { return autostart.load(); }
    void setAutostart(bool on) override {
        std::lock_guard lock(mu);
        autostartCalls.push_back(on);
        autostart = on;
    }
    std::string statusText() override {
        std::lock_guard lock(mu);
        return status;
    }
    void requestTestBreak() override { ++testBreaks; }
    void quitSoon() override { ++quits; }
    // Counts the call and returns an empty path.
    std::filesystem::path stopOtherInstance() override {
        ++stops;
        return {};
    }

    std::mutex mu;
    std::atomic<bool> autostart{false};
    std::vector<bool> autostartCalls;
    std::string status;
    std::atomic<int> testBreaks{0}, quits{0}, stops{0};
};

class fakeInstall final : public installSystem {
public:
    bool packaged() override { return isPackaged; }
    bool isInstalled() override { return installed; }
    bool installExists() override { return exists; }
    bool desktopShortcutExists() override { return desktop; }
    std::filesystem::path installedExe() override { return exe; }
    // A failing installation fails at its checks, before closing anything.
    result<void> installApp(bool d, bool a, const std::function<std::filesystem::path()>& closeRunning) override {
        std::lock_guard lock(mu);
        // The call is recorded before any failure, so tests can count attempts that failed.
        installs.push_back({d, a});
        // The error is returned before closeRunning runs, so the host's stop counter does not
        // rise. closeRunning may also be empty.
        if (!installError.empty()) return error{installError};
        if (closeRunning) closeRunning();
        return {};
    }
    result<void> launchInstalled() override {
        // Failed launches are counted too.
        ++launches;
        if (!launchError.empty()) return error{launchError};
        return {};
    }
    void uninstallApp() override { ++uninstalls; }
    void setAutostartFor(const std::filesystem::path& p, bool on) override {
        std::lock_guard lock(mu);
        autostartFor.push_back({p, on});
    }
    void openInBrowser(const std::string& url) override {
        std::lock_guard lock(mu);
        opened.push_back(url);
    }

    // The defaulted == lets tests compare whole vectors of recorded calls with a single
    // expectation.
    struct installCall {
        bool desktop, autostart;
        bool operator==(const installCall&) const = default;
    };
    struct autostartCall {
        std::filesystem::path exe;
        bool on;
        bool operator==(const autostartCall&) const = default;
    };

    std::mutex mu;
    // These are plain bools with no lock, so they are set before requests are sent.
    bool isPackaged = false, installed = false, exists = false, desktop = false;
    // A path with non-ASCII characters, converted from UTF-8. The state document echoes it back as
    // the install location.
    std::filesystem::path exe = pathFromUtf8("C:/Users/Élodie/AppData/Local/Programs/Kalmeo/kalmeo.exe");
    std::string installError, launchError;
    std::vector<installCall> installs;
    std::vector<autostartCall> autostartFor;
    std::vector<std::string> opened;
    std::atomic<int> launches{0}, uninstalls{0};
};

}  // namespace kalmeo::testing
