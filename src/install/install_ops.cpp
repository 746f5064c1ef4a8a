#include "install/install_ops.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "base/config_dir.hpp"
#include "base/files.hpp"
#include "base/program_version.hpp"
#include "base/text.hpp"
#include "install/install_paths.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

installLayout userLayout() {
    std::error_code ec;
    return {installDir(), configDir(), fs::temp_directory_path(ec)};
}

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

namespace {

// Both files hold the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    if (fs::file_size(a, ec1) != fs::file_size(b, ec2) || ec1 || ec2) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    std::vector<char> bx(1 << 16), by(1 << 16);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) return false;
    }
    return x.eof() && y.eof();
}

// A shortcut path made of a bare file name: its folder could not be found.
bool folderKnown(const fs::path& link) { return !link.parent_path().empty() && link.parent_path() != "."; }

// An uninstallation whose delayed removal still runs would delete what this
// installation puts in place: wait until it has ended.
result<void> awaitPendingRemoval(integrationPort& sys, const installLayout& where) {
    fileContent note = readFile(where.pendingRemoval());
    if (note.status == readStatus::missing) return {};
    std::uint32_t id = 0;
    bool number = !note.bytes.empty() && note.bytes.size() <= 10 &&
                  std::all_of(note.bytes.begin(), note.bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number) id = static_cast<std::uint32_t>(std::min<unsigned long long>(std::stoull(note.bytes), UINT32_MAX));
    if (id != 0 && !sys.waitForProcess(id, "cmd.exe", pendingRemovalWait))
        return error{"la désinstallation précédente n'est pas finie : réessaie dans une minute"};
    std::error_code ec;
    fs::remove(where.pendingRemoval(), ec);
    return {};
}

struct stagedInstall {
    fs::path running;
    bool copies = false;      // the running copy is not the installed one
    bool createdDir = false;  // the install directory did not exist
};

// Everything that can be checked before anything running is closed: the
// running executable, the folders, and the new copy made and checked beside
// the installed one. Nothing in place changes here.
result<stagedInstall> prepareInstall(integrationPort& sys, const installLayout& where, bool desktop) {
    stagedInstall staged;
    staged.running = sys.runningExe();
    if (staged.running.empty()) return error{"chemin de l'application introuvable"};
    // A relative folder would land wherever this process happens to run, and
    // the shortcuts and registry values would point nowhere.
    if (!where.dir.is_absolute()) return error{"dossier d'installation introuvable (LOCALAPPDATA est vide)"};
    if (!folderKnown(sys.startMenuShortcut())) return error{"dossier du menu Démarrer introuvable"};
    if (desktop && !folderKnown(sys.desktopShortcut())) return error{"dossier du Bureau introuvable"};
    if (auto waited = awaitPendingRemoval(sys, where); !waited) return error{waited.message()};
    std::error_code ec;
    staged.createdDir = !fs::is_directory(where.dir, ec);
    fs::create_directories(where.dir, ec);
    if (ec) return error{"création du dossier « " + pathToUtf8(where.dir) + " » impossible : " + ec.message()};
    staged.copies = !samePath(staged.running, where.exe());
    if (!staged.copies) return staged;

    fs::path next = where.stagedExe();
    auto fail = [&](const std::string& cause) -> result<stagedInstall> {
        fs::remove(next, ec);
        if (staged.createdDir) fs::remove(where.dir, ec);
        return error{"copie de l'application : " + cause};
    };
    // A copy left by an interrupted installation is never trusted.
    if (fs::remove(next, ec); ec) return fail("« " + pathToUtf8(next) + " » ne peut pas être remplacé");
    if (auto copied = sys.copyFile(staged.running, next); !copied) return fail(copied.message());
    if (!sameBytes(staged.running, next)) return fail("la copie « " + pathToUtf8(next) + " » est incomplète");
    return staged;
}

// Puts the checked copy in place and writes what points to it; on failure,
// what was there before is back.
result<void> commitInstall(integrationPort& sys, const installLayout& where, const stagedInstall& staged,
                           std::string_view icon, bool desktop, bool autostart) {
    fs::path exe = where.exe();
    std::error_code ec;
    bool hadExe = fs::exists(exe, ec);
    bool movedAway = false;  // the installed copy is under its ".old" name
    bool placed = false;     // the new copy is under the installed name
    bool linkedStartMenu = false;
    auto undo = [&](const std::string& cause) -> result<void> {
        if (staged.copies) {
            if (movedAway) (void)sys.moveFile(where.previousExe(), exe);
            else if (placed) fs::remove(exe, ec);
            fs::remove(where.stagedExe(), ec);
        }
        if (!hadExe) {
            // Nothing was installed before: nothing of this attempt stays.
            if (linkedStartMenu) fs::remove(sys.startMenuShortcut(), ec);
            fs::remove(where.icon(), ec);
            if (staged.createdDir) fs::remove(where.dir, ec);
        }
        return error{cause};
    };

    if (staged.copies) {
        // The installed copy keeps running under its new name; it replaces an
        // older ".old" only now that the new copy is checked.
        if (hadExe) {
            if (auto moved = sys.moveFile(exe, where.previousExe()); !moved)
                return undo("remplacement de l'application : " + moved.message());
            movedAway = true;
        }
        if (auto moved = sys.moveFile(where.stagedExe(), exe); !moved)
            return undo("remplacement de l'application : " + moved.message());
        placed = true;
    }
    (void)saveFileAtomic(where.icon(), icon);

    if (auto made = sys.createShortcut(sys.startMenuShortcut(), exe, where.icon()); !made) return undo(made.message());
    linkedStartMenu = true;
    if (desktop) {
        if (auto made = sys.createShortcut(sys.desktopShortcut(), exe, where.icon()); !made)
            return undo(made.message());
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

}  // namespace

result<void> installApp(integrationPort& sys, const installLayout& where, std::string_view icon, bool desktop,
                        bool autostart, const closeRunningCopy& closeRunning) {
    auto staged = prepareInstall(sys, where, desktop);
    if (!staged) return error{staged.message()};
    fs::path closed = closeRunning ? closeRunning() : fs::path();
    auto done = commitInstall(sys, where, *staged, icon, desktop, autostart);
    // The user is not left without breaks: the copy that ran comes back.
    if (!done && !closed.empty()) (void)sys.startDetached(closed, "-demarrage", closed.parent_path(), false);
    return done;
}

result<void> launchInstalled(integrationPort& sys, const installLayout& where) {
    auto started = sys.startDetached(where.exe(), "-apres-installation", where.dir, false);
    if (!started) return error{started.message()};
    return {};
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

namespace {

std::string quoted(const fs::path& p) {
    // Built by appending: GCC 12 warns wrongly about "literal" + string here.
    std::string s = "\"";
    s += pathToUtf8(p.lexically_normal().make_preferred());
    s += '"';
    return s;
}

}  // namespace

std::string delayedRemoval(const installLayout& where, bool program, bool data) {
    // Only what the program put in its folder goes; a file of the user's keeps
    // the folder. The data folder is the program's own, whole.
    std::string deletions;
    if (program) {
        deletions += " & del /f /q";
        for (const auto& f : {where.exe(), where.previousExe(), where.stagedExe(), where.icon()}) {
            deletions += ' ';
            deletions += quoted(f);
        }
        deletions += " & rmdir ";
        deletions += quoted(where.dir);
    }
    if (data) {
        deletions += " & rmdir /s /q ";
        deletions += quoted(where.dataDir);
    }
    // A process still ending holds its files: later attempts, about 2, 5, 10 and
    // 20 s after the start, delete what the first could not. The command
    // interpreter's conditions cannot be relied on, so every attempt runs.
    std::string inner;
    for (int pings : {3, 4, 6, 11}) {
        if (!inner.empty()) inner += " & ";
        inner += "ping -n " + std::to_string(pings) + " 127.0.0.1 >nul" + deletions;
    }
    if (where.temp.is_absolute()) inner += " & del /f /q " + quoted(where.pendingRemoval());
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
    auto consider = [&](const fs::path& dir, const std::string& what) {
        if (removableFolder(dir)) return true;
        if (dir.is_absolute()) {
            report.kept.push_back(what + " « " + pathToUtf8(dir) + " »");
        } else {
            report.kept.push_back(what + " (son emplacement est introuvable)");
        }
        return false;
    };
    report.program = consider(where.dir, "le dossier du programme");
    report.data = consider(where.dataDir, "le dossier de tes données");
    return report;
}

result<void> removeFoldersLater(integrationPort& sys, const installLayout& where, const uninstallReport& report) {
    if (!report.program && !report.data) return {};
    // The interpreter must not sit in a folder it is about to delete.
    auto started = sys.startDetached("cmd.exe", delayedRemoval(where, report.program, report.data), where.temp, true);
    if (!started) return error{started.message()};
    if (where.temp.is_absolute()) (void)saveFileAtomic(where.pendingRemoval(), std::to_string(*started));
    return {};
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
