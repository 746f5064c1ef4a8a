#include "install/install_ops.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>

#include "base/files.hpp"
#include "base/text.hpp"
#include "install/install_paths.hpp"
#include "render/ico.hpp"
#include "scheduling/config.hpp"
#include "update/version.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

installLayout userLayout() { return {installDir(), configDir()}; }

bool isInstalled(integrationPort& sys, const installLayout& where, bool packaged) {
    if (packaged) return true;
    fs::path running = sys.runningExe();
    return !running.empty() && samePath(running, where.exe());
}

bool installExists(const installLayout& where) {
    std::error_code ec;
    return fs::is_regular_file(where.exe(), ec);
}

result<void> copyFile(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return error{"lecture de « " + pathToUtf8(from) + " » impossible"};
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return error{"écriture de « " + pathToUtf8(to) + " » impossible"};
    out << in.rdbuf();
    bool copied = !in.bad() && !out.fail();
    out.close();
    if (!copied || out.fail()) return error{"écriture de « " + pathToUtf8(to) + " » incomplète"};
    return {};
}

std::vector<registryValue> uninstallValues(const fs::path& exe, const fs::path& icon,
                                           std::optional<std::uintmax_t> exeBytes) {
    // Built by appending: GCC 12 warns wrongly about "literal" + string here.
    std::string command = "\"";
    command += pathToUtf8(exe);
    command += "\" -desinstaller";
    std::vector<registryValue> v{
        {"DisplayName", std::string("Kalmeo")},
        {"DisplayVersion", std::string(programVersion)},
        {"Publisher", std::string("Kalmeo")},
        {"DisplayIcon", pathToUtf8(icon)},
        {"InstallLocation", pathToUtf8(exe.parent_path())},
        {"UninstallString", command},
        {"NoModify", std::uint32_t{1}},
        {"NoRepair", std::uint32_t{1}},
    };
    if (exeBytes) {
        std::uintmax_t kib = *exeBytes / 1024;
        v.push_back({"EstimatedSize", static_cast<std::uint32_t>(
                                          std::min<std::uintmax_t>(kib, std::numeric_limits<std::uint32_t>::max()))});
    }
    return v;
}

result<void> installApp(integrationPort& sys, const installLayout& where, bool desktop, bool autostart) {
    fs::path running = sys.runningExe();
    if (running.empty()) return error{"chemin de l'application introuvable"};
    // A relative folder would land wherever this process happens to run, and
    // the shortcuts and registry values would point nowhere.
    if (!where.dir.is_absolute()) return error{"dossier d'installation introuvable (LOCALAPPDATA est vide)"};
    std::error_code ec;
    fs::create_directories(where.dir, ec);
    if (ec) return error{"création du dossier « " + pathToUtf8(where.dir) + " » impossible : " + ec.message()};

    fs::path exe = where.exe();
    if (!samePath(running, exe)) {
        fs::remove(where.previousExe(), ec);
        // Renaming works even while the installed copy still runs.
        fs::rename(exe, where.previousExe(), ec);
        if (auto copied = copyFile(running, exe); !copied)
            return error{"copie de l'application : " + copied.message()};
    }
    (void)saveFileAtomic(where.icon(), appIconICO());

    if (auto made = sys.createShortcut(sys.startMenuShortcut(), exe, where.icon()); !made) return made;
    if (desktop) {
        if (auto made = sys.createShortcut(sys.desktopShortcut(), exe, where.icon()); !made) return made;
    } else {
        fs::remove(sys.desktopShortcut(), ec);
    }

    std::optional<std::uintmax_t> size;
    if (auto bytes = fs::file_size(exe, ec); !ec) size = bytes;
    sys.registerUninstall(uninstallValues(exe, where.icon(), size));
    sys.setAutostartFor(exe, autostart);
    sys.refreshShellIcons();
    return {};
}

result<void> launchInstalled(integrationPort& sys, const installLayout& where) {
    return sys.startDetached(where.exe(), "-apres-installation", where.dir, false);
}

bool removableFolder(const fs::path& dir) {
    if (!dir.is_absolute() || !dir.has_relative_path()) return false;
    for (const auto& element : dir.relative_path())
        if (element == "." || element == "..") return false;
    fs::path last = dir.filename();
    if (last.empty()) last = dir.parent_path().filename();
    if (foldCase(pathToUtf8(last)) != "kalmeo") return false;
    // The command interpreter expands %NAME% even inside double quotes.
    std::string text = pathToUtf8(dir);
    return text.find_first_of("%\"\r\n") == std::string::npos;
}

std::string delayedRemoval(const std::vector<fs::path>& dirs) {
    // A process still ending (the closed tray copy on a slow machine, the farewell
    // left open a while) holds its files: later attempts, about 2, 5, 10 and 20 s
    // after the start, delete what the first could not. The command interpreter's
    // conditions cannot be relied on, so every attempt runs.
    std::string deletions;
    for (const auto& d : dirs)
        deletions += " & rmdir /s /q \"" + pathToUtf8(d.lexically_normal().make_preferred()) + "\"";
    std::string inner;
    for (int pings : {3, 4, 6, 11}) {
        if (!inner.empty()) inner += " & ";
        inner += "ping -n " + std::to_string(pings) + " 127.0.0.1 >nul" + deletions;
    }
    return "/c \"" + inner + "\"";
}

uninstallReport uninstallApp(integrationPort& sys, const installLayout& where) {
    sys.setAutostartFor({}, false);
    std::error_code ec;
    fs::remove(sys.startMenuShortcut(), ec);
    fs::remove(sys.desktopShortcut(), ec);
    sys.removeUninstallEntry();
    sys.refreshShellIcons();

    uninstallReport report;
    std::vector<fs::path> removable;
    auto consider = [&](const fs::path& dir, const std::string& what) {
        if (removableFolder(dir)) {
            removable.push_back(dir);
        } else if (dir.is_absolute()) {
            report.kept.push_back(what + " « " + pathToUtf8(dir) + " »");
        } else {
            report.kept.push_back(what + " (son emplacement est introuvable)");
        }
    };
    consider(where.dir, "le dossier du programme");
    consider(where.dataDir, "le dossier de tes données");
    if (!removable.empty()) {
        // The interpreter must not sit in a folder it is about to delete.
        std::error_code tempError;
        fs::path workingDir = fs::temp_directory_path(tempError);
        if (auto started = sys.startDetached("cmd.exe", delayedRemoval(removable), workingDir, true); !started) {
            for (const auto& d : removable) report.kept.push_back("le dossier « " + pathToUtf8(d) + " »");
        }
    }
    return report;
}

std::string farewellText(const uninstallReport& report) {
    std::string text = "Kalmeo a été désinstallé. Prends soin de toi !";
    if (report.kept.empty()) return text;
    text += "\n\nPar prudence, Kalmeo n'a pas supprimé ";
    for (std::size_t i = 0; i < report.kept.size(); ++i) {
        if (i > 0) text += i + 1 == report.kept.size() ? " ni " : ", ";
        text += report.kept[i];
    }
    return text + " : tu peux le faire toi-même.";
}

}  // namespace kalmeo
