#pragma once
// An integration layer that keeps shortcuts as small files in a scratch folder
// and records registry writes and started programs.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "install/integration.hpp"

namespace kalmeo::testing {

struct fakeIntegration final : integrationPort {
    struct shortcut {
        std::filesystem::path target, icon;
    };
    struct started {
        std::filesystem::path exe;
        std::string arguments;
        std::filesystem::path workingDir;
        bool hidden;
    };

    std::filesystem::path exe;
    std::filesystem::path startMenu, desktop;
    std::map<std::filesystem::path, shortcut> shortcuts;
    std::string shortcutError;  // when set, every shortcut fails with it
    std::optional<std::vector<registryValue>> entry;
    bool entryRemoved = false;
    std::optional<std::filesystem::path> autostart;  // the executable that starts at logon
    int autostartWrites = 0;
    int shellRefreshes = 0;
    std::vector<started> starts;
    bool failStarts = false;

    std::filesystem::path runningExe() override { return exe; }
    std::filesystem::path startMenuShortcut() override { return startMenu; }
    std::filesystem::path desktopShortcut() override { return desktop; }
    result<void> createShortcut(const std::filesystem::path& link, const std::filesystem::path& target,
                                const std::filesystem::path& icon) override {
        if (!shortcutError.empty()) return error{shortcutError};
        std::ofstream(link) << "lnk";
        shortcuts[link] = {target, icon};
        return {};
    }
    void registerUninstall(const std::vector<registryValue>& values) override { entry = values; }
    void removeUninstallEntry() override {
        entry.reset();
        entryRemoved = true;
    }
    bool autostartEnabled() override { return autostart.has_value(); }
    void setAutostartFor(const std::filesystem::path& p, bool on) override {
        ++autostartWrites;
        if (on) autostart = p;
        else autostart.reset();
    }
    void refreshShellIcons() override { ++shellRefreshes; }
    result<void> startDetached(const std::filesystem::path& program, const std::string& arguments,
                               const std::filesystem::path& workingDir, bool hidden) override {
        if (failStarts) return error{"démarrage impossible"};
        starts.push_back({program, arguments, workingDir, hidden});
        return {};
    }
};

}  // namespace kalmeo::testing
