#pragma once
// What installing and uninstalling need from the system: copying and renaming
// the executable, shortcuts, the registry (uninstall entry, start at logon), the
// shell and processes. The Windows backend implements it; tests use a fake that
// can make each step fail.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "base/time.hpp"

namespace kalmeo {

// One value of the uninstall entry: a string or a 32-bit number.
struct registryValue {
    std::string name;
    std::variant<std::string, std::uint32_t> data;
    bool operator==(const registryValue&) const = default;
};

class integrationPort {
public:
    virtual ~integrationPort() = default;
    // The running executable's path; empty when it cannot be found.
    virtual std::filesystem::path runningExe() = 0;
    // "Kalmeo.lnk" in the start menu's Programs folder and on the desktop; a bare
    // "Kalmeo.lnk" when the folder cannot be found.
    virtual std::filesystem::path startMenuShortcut() = 0;
    virtual std::filesystem::path desktopShortcut() = 0;
    // Creates or overwrites a shortcut to target with the icon file.
    virtual result<void> createShortcut(const std::filesystem::path& link, const std::filesystem::path& target,
                                        const std::filesystem::path& icon) = 0;
    // Writes the values, in order, into the program's uninstall key.
    virtual void registerUninstall(const std::vector<registryValue>& values) = 0;
    virtual void removeUninstallEntry() = 0;
    virtual bool autostartEnabled() = 0;
    // Writes (on) or deletes (off) the start at logon of the executable.
    virtual void setAutostartFor(const std::filesystem::path& exe, bool on) = 0;
    // Tells the shell that icons changed, so that the new ones show at once.
    virtual void refreshShellIcons() = 0;
    // Copies the bytes of one file over another.
    virtual result<void> copyFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames a file over another, even while the program in it runs.
    virtual result<void> moveFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Starts a program in a working folder without waiting for it and gives its
    // process id; hidden asks for no window at all.
    virtual result<std::uint32_t> startDetached(const std::filesystem::path& exe, const std::string& arguments,
                                                const std::filesystem::path& workingDir, bool hidden) = 0;
    // Waits, at most limit, for the process with that id to end when it runs a
    // program of that file name ("cmd.exe"); true when no such process runs any more.
    virtual bool waitForProcess(std::uint32_t id, const std::string& program, duration limit) = 0;
};

}  // namespace kalmeo
