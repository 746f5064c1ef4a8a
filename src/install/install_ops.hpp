#pragma once
// Installing the running copy into the user's profile, replacing an installed
// copy in place, and removing everything again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "install/integration.hpp"

namespace kalmeo {

// The two folders the program owns on this machine.
struct installLayout {
    std::filesystem::path dir;      // the install directory
    std::filesystem::path dataDir;  // the data directory
    std::filesystem::path exe() const { return dir / "kalmeo.exe"; }
    std::filesystem::path previousExe() const { return dir / "kalmeo.exe.old"; }
    std::filesystem::path icon() const { return dir / "kalmeo.ico"; }
};

// installDir() and configDir() of this user.
installLayout userLayout();

// This copy runs from the install directory; a packaged app always counts as installed.
bool isInstalled(integrationPort& sys, const installLayout& where, bool packaged);
// The installed executable exists.
bool installExists(const installLayout& where);

// Copies the bytes of one file over another; the error names the cause.
result<void> copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The uninstall entry's values in the order they are written. The size, in
// bytes, is left out when it could not be read.
std::vector<registryValue> uninstallValues(const std::filesystem::path& exe, const std::filesystem::path& icon,
                                           std::optional<std::uintmax_t> exeBytes);

// Installs the running copy, or updates the installed one with it; run from
// the installed copy itself it only refreshes icon, shortcuts, entry and autostart.
result<void> installApp(integrationPort& sys, const installLayout& where, bool desktop, bool autostart);

// Starts the installed copy with "-apres-installation".
result<void> launchInstalled(integrationPort& sys, const installLayout& where);

// What an uninstallation could not remove, as French phrases ("le dossier …").
struct uninstallReport {
    std::vector<std::string> kept;
};

// Removes the start at logon, the shortcuts and the uninstall entry at once, and
// has a hidden command interpreter delete the two folders once this process has
// ended. A folder is deleted only when it is one of the two it computed and its
// path is absolute and ends in "Kalmeo"; the others are reported as kept.
uninstallReport uninstallApp(integrationPort& sys, const installLayout& where);

// True when a folder may be handed to "rmdir /s /q": an absolute path whose last
// element is "Kalmeo", free of characters the command interpreter would expand.
bool removableFolder(const std::filesystem::path& dir);

// The command line that waits about two seconds and then deletes the folders.
std::string delayedRemoval(const std::vector<std::filesystem::path>& dirs);

// The farewell shown after uninstalling, with what was kept.
std::string farewellText(const uninstallReport& report);

}  // namespace kalmeo
