/*
 * Tests installation, launch and uninstallation against a fake system integration that records
 * shortcuts, the uninstall entry, autostart, process starts and waits instead of changing the real
 * system. The fixture builds a scratch tree holding a download folder, start menu and desktop
 * folders, and an installLayout whose exe(), icon(), previousExe(), stagedExe() and
 * pendingRemoval() paths the tests inspect. The install tests cover a fresh copy, a rerun from the
 * installed copy, an in-place update that keeps the replaced copy as the previous executable, a
 * failure at each step of an update or first install, and waiting on a note left by an earlier
 * removal. The uninstall tests check that entries go at once, while folders are handed to a
 * delayed command interpreter only when removableFolder accepts them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "base/files.hpp"
#include "base/text.hpp"
#include "install/install_ops.hpp"
#include "install/fake_integration.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace install_ops_test {

namespace fs = std::filesystem;

// Whole content as a string, so each test can compare a written file byte for byte.
std::string contentOf(const fs::path& p) { return readFile(p).bytes; }

// A downloaded copy in one folder, the user's profile in another.
struct installFixture : ::testing::Test {
    // Every path a test touches lies under this folder.
    testing::scratchDir root;
    // The tests change this fake's fields (locked, unmovable, shortCopies, shortcutError,
    // failStarts, processesEnd) to make one step fail.
    testing::fakeIntegration sys;
    // Filled in by SetUp; the install folder itself is not created there, so installApp must
    // create it.
    installLayout where;
    // The bytes the program hands in as its icon file.
    const std::string icon = std::string("\0\0\1\0", 4) + "icône";

    // The temp, menu and desktop folders exist beforehand, so a shortcut fails only when a test
    // removes its folder from the link path.
    void SetUp() override {
        where = {root.path() / "Local" / "Programs" / "Kalmeo", root.path() / "Roaming" / "Kalmeo",
                 root.path() / "Temp"};
        fs::create_directories(where.temp);
        fs::create_directories(root.path() / "Menu");
        fs::create_directories(root.path() / "Bureau");
        sys.startMenu = root.path() / "Menu" / "Kalmeo.lnk";
        sys.desktop = root.path() / "Bureau" / "Kalmeo.lnk";
        // The download folder's name has non-ASCII letters and is never created here, so
        // saveFileAtomic must create it.
        sys.exe = root.path() / "Téléchargements" / "kalmeo.exe";
        // 3000 bytes is the size later expected in the uninstall entry.
        ASSERT_TRUE(saveFileAtomic(sys.exe, std::string(3000, 'N')).ok());
    }
};

using InstallApp = installFixture;

// The first flag asks for a desktop shortcut and the second for autostart, as the other tests show
// by turning each off.
TEST_F(InstallApp, FreshCopyInstallsEverything) {
    ASSERT_TRUE(installApp(sys, where, icon, true, true).ok());
    EXPECT_EQ(contentOf(where.exe()), std::string(3000, 'N'));
    EXPECT_EQ(contentOf(where.icon()), icon) << "the icon handed in";
    // A fresh install replaces nothing, so no previous executable appears.
    EXPECT_FALSE(fs::exists(where.previousExe()));
    ASSERT_EQ(sys.shortcuts.size(), 2u);
    for (const auto& link : {sys.startMenu, sys.desktop}) {
        EXPECT_EQ(sys.shortcuts[link].target, where.exe());
        EXPECT_EQ(sys.shortcuts[link].icon, where.icon());
    }
    ASSERT_TRUE(sys.entry);
    // The entry carries the copied executable's size, 3000 bytes.
    EXPECT_EQ(*sys.entry, uninstallValues(where.exe(), where.icon(), 3000));
    EXPECT_EQ(sys.autostart, where.exe());
    EXPECT_EQ(sys.shellRefreshes, 1);
}

// The first call installs without a desktop shortcut or autostart; the second runs from the
// installed copy itself, so nothing is copied.
TEST_F(InstallApp, FromTheInstalledCopyOnlyRefreshes) {
    ASSERT_TRUE(installApp(sys, where, icon, false, false).ok());
    sys.exe = where.exe();
    sys.shortcuts.clear();
    ASSERT_TRUE(installApp(sys, where, icon, true, false).ok());
    // Since no copy is made, the installed executable is never renamed aside.
    EXPECT_FALSE(fs::exists(where.previousExe())) << "no copy, no previous executable";
    EXPECT_EQ(contentOf(where.exe()), std::string(3000, 'N'));
    EXPECT_EQ(sys.shortcuts.size(), 2u) << "shortcuts written again";
    // The second call passed false for autostart.
    EXPECT_FALSE(sys.autostart);
}

// An older previous executable is planted before the update, to show it is replaced rather than
// kept.
TEST_F(InstallApp, NewerCopyReplacesTheInstalledOneInPlace) {
    ASSERT_TRUE(installApp(sys, where, icon, true, true).ok());
    ASSERT_TRUE(saveFileAtomic(where.previousExe(), "bien plus vieux").ok());
    ASSERT_TRUE(saveFileAtomic(sys.exe, "nouvelle version").ok());
    ASSERT_TRUE(installApp(sys, where, icon, false, true).ok());
    EXPECT_EQ(contentOf(where.exe()), "nouvelle version");
    // After the update the previous executable holds the first install's 3000 bytes, so the older
    // one was removed before the installed copy took its name.
    EXPECT_EQ(contentOf(where.previousExe()), std::string(3000, 'N')) << "the older .old was deleted first";
    EXPECT_FALSE(fs::exists(sys.desktop)) << "no desktop shortcut wanted: the old one goes";
    EXPECT_TRUE(fs::exists(sys.startMenu));
}

// An update that fails at any step leaves the installed copy working under its
// name, the older ".old" untouched and no half-made copy; a failure found before
// the running copy is closed closes nothing, one found after starts it again.
// Each failure happens twice in a row, then the update goes through.
TEST_F(InstallApp, AFailedUpdateLeavesTheInstalledCopyInPlace) {
    // The first install, the older previous executable and the new download in each row.
    const std::string v1(3000, 'N'), older = "bien plus vieux", v2 = "nouvelle version";
    fs::path download = sys.exe;
    // One failure per row: breakIt plants it, message is the expected error, closesFirst tells
    // whether the failure is found only after the running copy was closed.
    struct row {
        const char* what;
        std::function<void(testing::fakeIntegration&, installLayout&)> breakIt;
        std::string message;
        bool closesFirst;
        // The older ".old" gives its name to the working copy, which comes back
        // from there: it is gone only then.
        bool olderKept = true;
    } rows[] = {
        {"the new copy's name is locked",
         [](auto& s, auto& w) { s.locked.insert(w.stagedExe()); },
         "copie de l'application : fichier verrouillé", false},
        {"the copy comes out short",
         [](auto& s, auto&) { s.shortCopies = true; },
         "copie de l'application : la copie « " + pathToUtf8(where.stagedExe()) + " » est incomplète", false},
        {"a stale new copy cannot be deleted",
         [](auto&, auto& w) { fs::create_directories(w.stagedExe() / "verrou"); },
         "copie de l'application : « " + pathToUtf8(where.stagedExe()) + " » ne peut pas être remplacé", false},
        {"the downloaded copy cannot be read",
         [&](auto& s, auto&) { s.exe = root.path() / "absent" / "kalmeo.exe"; },
         "copie de l'application : lecture de « " + pathToUtf8(root.path() / "absent" / "kalmeo.exe") +
             " » impossible",
         false},
        {"the start menu folder is unknown",
         [](auto& s, auto&) { s.startMenu = "Kalmeo.lnk"; },
         "dossier du menu Démarrer introuvable", false},
        {"the desktop folder is unknown",
         [](auto& s, auto&) { s.desktop = "Kalmeo.lnk"; },
         "dossier du Bureau introuvable", false},
        {"a previous uninstallation still runs",
         [](auto& s, auto& w) {
             ASSERT_TRUE(saveFileAtomic(w.pendingRemoval(), "4242").ok());
             s.processesEnd = false;
         },
         "la désinstallation précédente n'est pas finie : réessaie dans une minute", false},
        {"LOCALAPPDATA is empty",
         [](auto&, auto& w) { w.dir = fs::path("Programs") / "Kalmeo"; },
         "dossier d'installation introuvable (LOCALAPPDATA est vide)", false},
        {"the installed copy is locked",
         [](auto& s, auto& w) { s.locked.insert(w.exe()); },
         "remplacement de l'application : fichier verrouillé", true},
        {"the older .old is locked",
         [](auto& s, auto& w) { s.locked.insert(w.previousExe()); },
         "remplacement de l'application : fichier verrouillé", true},
        {"the new copy cannot take the installed name",
         [](auto& s, auto& w) { s.unmovable.insert(w.stagedExe()); },
         "remplacement de l'application : fichier verrouillé", true, false},
        {"no shortcut can be made",
         [](auto& s, auto&) { s.shortcutError = "création de raccourci impossible (0x80004005)"; },
         "création de raccourci impossible (0x80004005)", true, false},
    };
    // Each row starts from a clean install of v1 with the older previous executable beside it and
    // v2 downloaded, so rows do not affect one another.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(where.dir);
        sys = {};
        sys.startMenu = root.path() / "Menu" / "Kalmeo.lnk";
        sys.desktop = root.path() / "Bureau" / "Kalmeo.lnk";
        sys.exe = download;
        ASSERT_TRUE(saveFileAtomic(download, v1).ok());
        ASSERT_TRUE(installApp(sys, where, icon, true, true).ok());
        ASSERT_TRUE(saveFileAtomic(where.previousExe(), older).ok());
        ASSERT_TRUE(saveFileAtomic(download, v2).ok());
        // Entry and starts are cleared after the setup install, so the checks below see only what
        // the failing attempts did.
        sys.entry.reset();
        sys.starts.clear();

        // The fault goes into a copy of the layout, so the checks below still look at the real
        // folders even when a row makes the install folder relative.
        installLayout used = where;
        r.breakIt(sys, used);
        // Two attempts in a row show that a failed one leaves nothing that changes how the next
        // one fails.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            int closes = 0;
            // The last argument closes the running copy and returns its path, which is what
            // installApp starts again; counting the calls shows whether anything was closed.
            auto failed = installApp(sys, used, icon, true, true, [&] {
                ++closes;
                return where.exe();
            });
            ASSERT_FALSE(failed.ok());
            EXPECT_EQ(failed.message(), r.message);
            EXPECT_EQ(contentOf(where.exe()), v1) << "the installed copy still works";
            // In the last two rows the older previous executable is already gone when the failure
            // comes, so only its absence is checked.
            if (r.olderKept) {
                EXPECT_EQ(contentOf(where.previousExe()), older) << "nothing older is lost";
            }
            else EXPECT_FALSE(fs::exists(where.previousExe()));
            // A regular-file check, because one row deliberately leaves a folder at the staged
            // path.
            EXPECT_FALSE(fs::is_regular_file(where.stagedExe())) << "no half-made copy";
            EXPECT_FALSE(sys.entry) << "the entry is written only after success";
            EXPECT_EQ(closes, r.closesFirst ? 1 : 0) << "checks come before closing anything";
            if (r.closesFirst) {
                ASSERT_EQ(sys.starts.size(), 1u) << "the closed copy starts again";
                EXPECT_EQ(sys.starts[0].exe, where.exe());
                // A copy that was closed is started again with this argument.
                EXPECT_EQ(sys.starts[0].arguments, "-demarrage");
            } else {
                EXPECT_TRUE(sys.starts.empty());
            }
            // Cleared so the second attempt's restart is counted alone.
            sys.starts.clear();
        }

        // Mended, the update goes through: the replaced copy is the new ".old".
        fs::remove_all(where.stagedExe());
        // remove_all above also clears the folder one row planted at the staged path; below, every
        // fault any row injects is undone before the retry.
        fs::remove(where.pendingRemoval());
        sys.locked.clear();
        sys.shortCopies = false;
        sys.unmovable.clear();
        sys.shortcutError.clear();
        sys.exe = download;
        sys.startMenu = root.path() / "Menu" / "Kalmeo.lnk";
        sys.desktop = root.path() / "Bureau" / "Kalmeo.lnk";
        sys.processesEnd = true;
        // This retry uses the real layout, not the broken copy, and its close callback is not
        // counted.
        ASSERT_TRUE(installApp(sys, where, icon, true, true, [&] { return where.exe(); }).ok());
        EXPECT_EQ(contentOf(where.exe()), v2);
        // The replaced copy v1 becomes the previous executable and the older one is gone.
        EXPECT_EQ(contentOf(where.previousExe()), v1);
        EXPECT_FALSE(fs::exists(where.stagedExe()));
        EXPECT_TRUE(sys.starts.empty()) << "nothing restarted after success";
    }
}

// The first install fails at shortcuts, once for both links and once for the desktop link alone;
// the close callback returns an empty path, so there is no running copy to start again.
TEST_F(InstallApp, AFailedFirstInstallLeavesNothing) {
    for (bool allLinksFail : {true, false}) {
        SCOPED_TRACE(allLinksFail);
        // The empty string on the second pass clears the error set on the first.
        sys.shortcutError = allLinksFail ? "création de raccourci impossible (0x80004005)" : "";
        // Only the desktop link fails here, so the start menu link must not survive either.
        if (!allLinksFail) sys.failingLinks = {sys.desktop};
        auto failed = installApp(sys, where, icon, true, true, [] { return fs::path(); });
        ASSERT_FALSE(failed.ok());
        // A failed first install removes the install folder entirely, not just its files.
        EXPECT_FALSE(fs::exists(where.dir)) << "no program, icon or folder left";
        EXPECT_FALSE(fs::exists(sys.startMenu)) << "no shortcut to nothing";
        EXPECT_FALSE(sys.entry);
        EXPECT_FALSE(sys.autostart);
        EXPECT_TRUE(sys.starts.empty()) << "nothing ran, nothing to start again";
    }
}

// A note from an earlier removal holds a process id; installApp waits for that process before
// installing.
TEST_F(InstallApp, WaitsForAPendingRemovalThenInstalls) {
    ASSERT_TRUE(saveFileAtomic(where.pendingRemoval(), "4321").ok());
    ASSERT_TRUE(installApp(sys, where, icon, true, true).ok());
    ASSERT_EQ(sys.waits.size(), 1u);
    EXPECT_EQ(sys.waits[0].id, 4321u);
    // The wait names the command interpreter that removeFoldersLater starts.
    EXPECT_EQ(sys.waits[0].program, "cmd.exe");
    EXPECT_FALSE(fs::exists(where.pendingRemoval())) << "the note goes once the removal ended";
    EXPECT_EQ(contentOf(where.exe()), std::string(3000, 'N'));

    // A note that is not a number causes no new wait but is still deleted.
    ASSERT_TRUE(saveFileAtomic(where.pendingRemoval(), "pas un nombre").ok());
    ASSERT_TRUE(installApp(sys, where, icon, true, true).ok());
    EXPECT_EQ(sys.waits.size(), 1u) << "a damaged note waits for nothing";
    EXPECT_FALSE(fs::exists(where.pendingRemoval()));
}

// A relative install folder is refused before anything is created under the working directory.
TEST_F(InstallApp, RefusesWhatCannotBeFound) {
    installLayout relative{fs::path("Programs") / "Kalmeo", where.dataDir, where.temp};
    auto r = installApp(sys, relative, icon, true, true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), "dossier d'installation introuvable (LOCALAPPDATA est vide)");
    EXPECT_FALSE(fs::exists(fs::path("Programs")));
    // An empty executable path is refused before any shortcut is made.
    sys.exe.clear();
    EXPECT_EQ(installApp(sys, where, icon, true, true).message(), "chemin de l'application introuvable");
    EXPECT_TRUE(sys.shortcuts.empty());
}

// The user folder has a non-ASCII letter, so the paths in the values must come out as UTF-8.
TEST(UninstallValues, FollowTheEntryTable) {
    fs::path exe = pathFromUtf8("C:/Users/Élodie/AppData/Local/Programs/Kalmeo/kalmeo.exe");
    fs::path icon = exe.parent_path() / "kalmeo.ico";
    std::vector<registryValue> expected{
        {"DisplayName", std::string("Kalmeo")},
        {"DisplayVersion", std::string("1.0.0")},
        {"Publisher", std::string("Kalmeo")},
        {"DisplayIcon", pathToUtf8(icon)},
        {"InstallLocation", pathToUtf8(exe.parent_path())},
        {"UninstallString", "\"" + pathToUtf8(exe) + "\" -desinstaller"},
        {"NoModify", std::uint32_t{1}},
        {"NoRepair", std::uint32_t{1}},
        {"EstimatedSize", std::uint32_t{4}},
    };
    // 5119 bytes is just under 5 KiB and gives 4, so the size is in whole KiB rounded down.
    EXPECT_EQ(uninstallValues(exe, icon, 5119), expected);
    expected.pop_back();
    // EstimatedSize is the last value and is left out when the size is unknown.
    EXPECT_EQ(uninstallValues(exe, icon, std::nullopt), expected) << "no size when it cannot be read";
    // 2^50 bytes is 2^40 KiB, beyond 32 bits, so the value is clamped to the largest 32-bit
    // number.
    EXPECT_EQ(std::get<std::uint32_t>(uninstallValues(exe, icon, std::uintmax_t{1} << 50).back().data), 0xFFFFFFFFu);
}

// The installed copy starts visibly, with its own folder as the working directory.
TEST_F(InstallApp, LaunchStartsTheInstalledCopy) {
    ASSERT_TRUE(launchInstalled(sys, where).ok());
    ASSERT_EQ(sys.starts.size(), 1u);
    EXPECT_EQ(sys.starts[0].exe, where.exe());
    EXPECT_EQ(sys.starts[0].arguments, "-apres-installation");
    EXPECT_EQ(sys.starts[0].workingDir, where.dir);
    EXPECT_FALSE(sys.starts[0].hidden);
    // A start that fails is reported as a failure.
    sys.failStarts = true;
    EXPECT_FALSE(launchInstalled(sys, where).ok());
}

using UninstallApp = installFixture;

// Uninstalling removes shortcuts, entry and autostart at once and only reports whether each folder
// may be removed.
TEST_F(UninstallApp, RemovesEntriesAtOnceAndFoldersLater) {
    ASSERT_TRUE(installApp(sys, where, icon, true, true).ok());
    fs::create_directories(where.dataDir);
    uninstallReport report = uninstallApp(sys, where);
    EXPECT_TRUE(report.kept.empty());
    EXPECT_TRUE(report.program);
    EXPECT_TRUE(report.data);
    EXPECT_FALSE(sys.autostart);
    EXPECT_FALSE(sys.entry);
    EXPECT_FALSE(fs::exists(sys.startMenu));
    EXPECT_FALSE(fs::exists(sys.desktop));
    EXPECT_TRUE(sys.starts.empty()) << "the removal starts last, after the farewell";
    EXPECT_EQ(farewellText(report), "Kalmeo a été désinstallé. Prends soin de toi !");

    // The folders are left to a hidden command interpreter started from the temp folder, since the
    // running copy's folder cannot be deleted while it runs.
    ASSERT_TRUE(removeFoldersLater(sys, where, report).ok());
    EXPECT_TRUE(fs::exists(where.exe())) << "the folders go after this process has ended";
    ASSERT_EQ(sys.starts.size(), 1u);
    EXPECT_EQ(sys.starts[0].exe, fs::path("cmd.exe"));
    EXPECT_TRUE(sys.starts[0].hidden);
    EXPECT_EQ(sys.starts[0].workingDir, where.temp) << "not inside a folder it deletes";
    EXPECT_EQ(sys.starts[0].arguments, delayedRemoval(where, true, true));
    // The started process's id goes into the note that a later install waits on.
    EXPECT_EQ(contentOf(where.pendingRemoval()), "4001") << "its process id, for a later installation";

    sys.failStarts = true;
    // A failed start gives this message.
    EXPECT_EQ(removeFoldersLater(sys, where, report).message(), "démarrage impossible");
}

// In each row a folder is either relative or fails removableFolder, and the farewell names it, or
// says its location is unknown, instead of deleting it.
TEST_F(UninstallApp, NeverHandsOverAFolderItCannotVouchFor) {
    struct row {
        installLayout layout;
        bool program, data;
        std::string farewell;
    } rows[] = {
        {{fs::path("Programs") / "Kalmeo", fs::path(".") / "Kalmeo", where.temp},
         false, false,
         "Kalmeo a été désinstallé. Prends soin de toi !\n\nPar prudence, Kalmeo n'a pas supprimé le dossier du "
         "programme (son emplacement est introuvable) ni le dossier de tes données (son emplacement est "
         "introuvable) : tu peux le faire toi-même."},
        {{fs::path("Programs") / "Kalmeo", where.dataDir, where.temp},
         false, true,
         "Kalmeo a été désinstallé. Prends soin de toi !\n\nPar prudence, Kalmeo n'a pas supprimé le dossier du "
         "programme (son emplacement est introuvable) : tu peux le faire toi-même."},
        {{root.path() / "100%PATH%" / "Kalmeo", root.path(), where.temp},
         false, false,
         "Kalmeo a été désinstallé. Prends soin de toi !\n\nPar prudence, Kalmeo n'a pas supprimé le dossier du "
         "programme « " + pathToUtf8(root.path() / "100%PATH%" / "Kalmeo") + " » ni le dossier de tes données « " +
             pathToUtf8(root.path()) + " » : tu peux le faire toi-même."},
    };
    for (const auto& r : rows) {
        sys.starts.clear();
        uninstallReport report = uninstallApp(sys, r.layout);
        EXPECT_EQ(farewellText(report), r.farewell);
        EXPECT_EQ(report.program, r.program);
        EXPECT_EQ(report.data, r.data);
        ASSERT_TRUE(removeFoldersLater(sys, r.layout, report).ok());
        // With no folder removable, no command interpreter is started at all.
        if (!r.program && !r.data) {
            EXPECT_TRUE(sys.starts.empty()) << "nothing handed to the command interpreter";
        } else {
            ASSERT_EQ(sys.starts.size(), 1u);
            EXPECT_EQ(sys.starts[0].arguments, delayedRemoval(r.layout, r.program, r.data));
            // A relative program folder never reaches the command line.
            EXPECT_EQ(sys.starts[0].arguments.find("Programs"), std::string::npos);
        }
        EXPECT_FALSE(sys.entry) << "the rest is removed anyway";
    }
}

// Accepted: absolute paths whose last part is the program's folder name in any case, even with a
// trailing separator; refused: relative paths, empty, the scratch folder itself, dot-dot parts,
// the name elsewhere in the path, or a percent sign.
TEST(RemovableFolder, OnlyAbsoluteKalmeoFolders) {
    testing::scratchDir dir;
    std::string base = pathToUtf8(dir.path());
    struct row {
        std::string path;
        bool removable;
    } rows[] = {
        {base + "/Local/Programs/Kalmeo", true},
        {base + "/Roaming/KALMEO", true},
        {base + "/Roaming/Kalmeo/", true},
        {"Programs/Kalmeo", false},
        {"./Kalmeo", false},
        {"Kalmeo", false},
        {"", false},
        {base, false},
        {base + "/Kalmeo/..", false},
        {base + "/../Kalmeo", false},
        {base + "/Kalmeo/Programs", false},
        {base + "/%USERPROFILE%/Kalmeo", false},
    };
    for (const auto& r : rows) EXPECT_EQ(removableFolder(pathFromUtf8(r.path)), r.removable) << r.path;
    // A drive or file system root is never removable.
    EXPECT_FALSE(removableFolder(dir.path().root_path()));
}

TEST(DelayedRemoval, DeletesOnlyTheProgramsFilesThenTheFoldersAndTriesAgainLater) {
    // Absolute on both systems: a drive letter on Windows, the root elsewhere.
    fs::path p = fs::temp_directory_path().root_path() / "p";
    // The program folder lists its four file names one by one and uses plain rmdir, so a folder
    // still holding other files stays; the data folder is removed with all it holds.
    installLayout where{p / "Programs" / "Kalmeo", p / "Roaming" / "Kalmeo", p / "Temp"};
    // Quotes a path written with native separators.
    auto q = [&](const fs::path& rel) { return "\"" + pathToUtf8((p / rel).make_preferred()) + "\""; };
    std::string program = " & del /f /q " + q("Programs/Kalmeo/kalmeo.exe") + " " +
                          q("Programs/Kalmeo/kalmeo.exe.old") + " " + q("Programs/Kalmeo/kalmeo.exe.new") + " " +
                          q("Programs/Kalmeo/kalmeo.ico") + " & rmdir " + q("Programs/Kalmeo");
    std::string data = " & rmdir /s /q " + q("Roaming/Kalmeo");
    auto attempts = [](const std::string& deletions) {
        std::string s;
        // Four attempts, each after a ping loop that waits about one second less than its count,
        // so roughly 2, 3, 5 and 10 seconds.
        for (int pings : {3, 4, 6, 11})
            s += (s.empty() ? "" : " & ") + ("ping -n " + std::to_string(pings) + " 127.0.0.1 >nul" + deletions);
        return s;
    };
    // The note is deleted once, after the last attempt.
    std::string note = " & del /f /q " + q("Temp/kalmeo-suppression.txt");
    EXPECT_EQ(delayedRemoval(where, true, true), "/c \"" + attempts(program + data) + note + "\"");
    EXPECT_EQ(delayedRemoval(where, false, true), "/c \"" + attempts(data) + note + "\"");
    where.temp.clear();
    // With no temp folder there is no note to delete.
    EXPECT_EQ(delayedRemoval(where, true, false), "/c \"" + attempts(program) + "\"") << "no note without a temp folder";
}

}  // namespace install_ops_test
}  // namespace kalmeo
