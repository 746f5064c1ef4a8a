#pragma once
// Installing the running copy into the user's profile, replacing an installed
// copy in place, and removing everything again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "install/integration.hpp"

namespace kalmeo {

// The two folders the program owns on this machine, and the temporary folder
// where an uninstallation's delayed removal runs and leaves its process id.
struct installLayout {
    std::filesystem::path dir;      // the install directory
    std::filesystem::path dataDir;  // the data directory
    std::filesystem::path temp;
    std::filesystem::path exe() const { return dir / "kalmeo.exe"; }
    std::filesystem::path previousExe() const { return dir / "kalmeo.exe.old"; }
    // The new copy, checked beside the installed one before it takes its name.
    std::filesystem::path stagedExe() const { return dir / "kalmeo.exe.new"; }
    std::filesystem::path icon() const { return dir / "kalmeo.ico"; }
    std::filesystem::path pendingRemoval() const { return temp / "kalmeo-suppression.txt"; }
};

// installDir(), configDir() and the temporary folder of this user.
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

// Closes the running copy of the program and gives the executable it ran,
// empty when none ran.
using closeRunningCopy = std::function<std::filesystem::path()>;

// Installs the running copy, or updates the installed one with it; run from
// the installed copy itself it only refreshes icon, shortcuts, entry and autostart.
// A transaction: the new copy is made and checked beside the installed one
// before closeRunning is called, then takes its name by renames; any later
// failure puts back what was there and starts the closed copy again (silently,
// as at logon). The replaced executable stays as ".old" for the new copy to delete.
// icon holds the bytes of the ICO file written beside the executable.
result<void> installApp(integrationPort& sys, const installLayout& where, std::string_view icon, bool desktop,
                        bool autostart, const closeRunningCopy& closeRunning = {});

// Starts the installed copy with "-apres-installation".
result<void> launchInstalled(integrationPort& sys, const installLayout& where);

// What an uninstallation leaves: the folders it will not remove, as French
// phrases ("le dossier …"), and those its delayed removal deletes.
struct uninstallReport {
    std::vector<std::string> kept;
    bool program = false;  // the program's files and then its folder, if empty
    bool data = false;     // the data folder, whole
};

// Removes the start at logon, the shortcuts and the uninstall entry at once. A
// folder is given to the delayed removal only when it is one of the two it
// computed and its path is absolute and ends in "Kalmeo"; the others are kept.
uninstallReport uninstallApp(integrationPort& sys, const installLayout& where);

// Starts the hidden command interpreter that deletes the folders of the report
// once this process has ended, and notes its process id for a later installation
// to wait for. Called last, just before the process ends; on failure the folders stay.
result<void> removeFoldersLater(integrationPort& sys, const installLayout& where, const uninstallReport& report);

// True when a folder may be handed to the command interpreter: an absolute path
// whose last element is "Kalmeo", free of characters the interpreter would expand.
bool removableFolder(const std::filesystem::path& dir);

// The command line that waits about two seconds, deletes the program's own files
// and its then empty folder, the data folder, and at last the note of its process id.
std::string delayedRemoval(const installLayout& where, bool program, bool data);

// How long an installation waits for a pending removal to end.
inline constexpr duration pendingRemovalWait = std::chrono::seconds(60);

// The farewell shown after uninstalling, with what was kept.
std::string farewellText(const uninstallReport& report);

}  // namespace kalmeo
