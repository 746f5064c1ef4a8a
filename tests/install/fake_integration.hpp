#pragma once
// An integration layer that keeps shortcuts as small files in a scratch folder,
// records registry writes, started programs and waits, and makes chosen files
// locked (no copy or rename touches them) or copies come out short.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/install_ops.hpp"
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
    std::set<std::filesystem::path> failingLinks;  // these shortcuts fail
    std::optional<std::vector<registryValue>> entry;
    bool entryRemoved = false;
    std::optional<std::filesystem::path> autostart;  // the executable that starts at logon
    int autostartWrites = 0;
    int shellRefreshes = 0;
    std::vector<started> starts;
    bool failStarts = false;
    std::set<std::filesystem::path> locked;  // copies and renames from or to these fail
    bool shortCopies = false;                // a copy reports success but writes half the bytes
    std::set<std::filesystem::path> unmovable;  // renames of these fail; copies to them work
    struct wait {
        std::uint32_t id;
        std::string program;
    };
    std::vector<wait> waits;
    bool processesEnd = true;  // what waitForProcess answers

    std::filesystem::path runningExe() override { return exe; }
    std::filesystem::path startMenuShortcut() override { return startMenu; }
    std::filesystem::path desktopShortcut() override { return desktop; }
    result<void> createShortcut(const std::filesystem::path& link, const std::filesystem::path& target,
                                const std::filesystem::path& icon) override {
        if (!shortcutError.empty()) return error{shortcutError};
        if (failingLinks.contains(link)) return error{"création de raccourci impossible (0x80070005)"};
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
    result<void> copyFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (locked.contains(from) || locked.contains(to)) return error{"fichier verrouillé"};
        if (auto copied = kalmeo::copyFile(from, to); !copied || !shortCopies) return copied;
        std::filesystem::resize_file(to, std::filesystem::file_size(to) / 2);
        return {};
    }
    result<void> moveFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (unmovable.contains(from) || locked.contains(from) || locked.contains(to)) return error{"fichier verrouillé"};
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        if (ec) return error{ec.message()};
        return {};
    }
    result<std::uint32_t> startDetached(const std::filesystem::path& program, const std::string& arguments,
                                        const std::filesystem::path& workingDir, bool hidden) override {
        if (failStarts) return error{"démarrage impossible"};
        starts.push_back({program, arguments, workingDir, hidden});
        return static_cast<std::uint32_t>(4000 + starts.size());
    }
    bool waitForProcess(std::uint32_t id, const std::string& program, duration) override {
        waits.push_back({id, program});
        return processesEnd;
    }
};

}  // namespace kalmeo::testing
