/*
 * Declares the Windows implementation of the installation's system port. It also declares the
 * helper that builds the start-at-logon command, so that text can be produced apart from the
 * registry.
 */
#pragma once
// The installation's system layer on Windows: registry, shell links, known folders
// and processes.
#include "install/integration.hpp"

namespace kalmeo {

// Holds no state: each override opens, uses and closes its own registry keys, COM objects or
// process handles, so one instance can serve a whole installation or uninstallation.
class win32Integration final : public integrationPort {
public:
    std::filesystem::path runningExe() override;
    std::filesystem::path startMenuShortcut() override;
    std::filesystem::path desktopShortcut() override;
    result<void> createShortcut(const std::filesystem::path& link, const std::filesystem::path& target,
                                const std::filesystem::path& icon) override;
    void registerUninstall(const std::vector<registryValue>& values) override;
    void removeUninstallEntry() override;
    bool autostartEnabled() override;
    void setAutostartFor(const std::filesystem::path& exe, bool on) override;
    void refreshShellIcons() override;
    result<void> copyFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
    result<void> moveFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
    result<std::uint32_t> startDetached(const std::filesystem::path& exe, const std::string& arguments,
                                        const std::filesystem::path& workingDir, bool hidden) override;
    bool waitForProcess(std::uint32_t id, const std::string& program, duration limit) override;
};

// The Run value's data: the executable in double quotes, then " -demarrage".
std::wstring autostartCommand(const std::filesystem::path& exe);

}  // namespace kalmeo
