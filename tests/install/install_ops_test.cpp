#include <gtest/gtest.h>

#include "base/files.hpp"
#include "base/text.hpp"
#include "install/install_ops.hpp"
#include "install/fake_integration.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& p) { return readFile(p).bytes; }

// A downloaded copy in one folder, the user's profile in another.
struct installFixture : ::testing::Test {
    testing::scratchDir root;
    testing::fakeIntegration sys;
    installLayout where;

    void SetUp() override {
        where = {root.path() / "Local" / "Programs" / "Kalmeo", root.path() / "Roaming" / "Kalmeo"};
        fs::create_directories(root.path() / "Menu");
        fs::create_directories(root.path() / "Bureau");
        sys.startMenu = root.path() / "Menu" / "Kalmeo.lnk";
        sys.desktop = root.path() / "Bureau" / "Kalmeo.lnk";
        sys.exe = root.path() / "Téléchargements" / "kalmeo.exe";
        ASSERT_TRUE(saveFileAtomic(sys.exe, std::string(3000, 'N')).ok());
    }
};

using InstallApp = installFixture;

TEST_F(InstallApp, FreshCopyInstallsEverything) {
    ASSERT_TRUE(installApp(sys, where, true, true).ok());
    EXPECT_EQ(contentOf(where.exe()), std::string(3000, 'N'));
    EXPECT_EQ(contentOf(where.icon()).substr(0, 4), std::string("\0\0\1\0", 4)) << "an ICO file";
    EXPECT_FALSE(fs::exists(where.previousExe()));
    ASSERT_EQ(sys.shortcuts.size(), 2u);
    for (const auto& link : {sys.startMenu, sys.desktop}) {
        EXPECT_EQ(sys.shortcuts[link].target, where.exe());
        EXPECT_EQ(sys.shortcuts[link].icon, where.icon());
    }
    ASSERT_TRUE(sys.entry);
    EXPECT_EQ(*sys.entry, uninstallValues(where.exe(), where.icon(), 3000));
    EXPECT_EQ(sys.autostart, where.exe());
    EXPECT_EQ(sys.shellRefreshes, 1);
}

TEST_F(InstallApp, FromTheInstalledCopyOnlyRefreshes) {
    ASSERT_TRUE(installApp(sys, where, false, false).ok());
    sys.exe = where.exe();
    sys.shortcuts.clear();
    ASSERT_TRUE(installApp(sys, where, true, false).ok());
    EXPECT_FALSE(fs::exists(where.previousExe())) << "no copy, no previous executable";
    EXPECT_EQ(contentOf(where.exe()), std::string(3000, 'N'));
    EXPECT_EQ(sys.shortcuts.size(), 2u) << "shortcuts written again";
    EXPECT_FALSE(sys.autostart);
}

TEST_F(InstallApp, NewerCopyReplacesTheInstalledOneInPlace) {
    ASSERT_TRUE(installApp(sys, where, true, true).ok());
    ASSERT_TRUE(saveFileAtomic(where.previousExe(), "bien plus vieux").ok());
    ASSERT_TRUE(saveFileAtomic(sys.exe, "nouvelle version").ok());
    ASSERT_TRUE(installApp(sys, where, false, true).ok());
    EXPECT_EQ(contentOf(where.exe()), "nouvelle version");
    EXPECT_EQ(contentOf(where.previousExe()), std::string(3000, 'N')) << "the older .old was deleted first";
    EXPECT_FALSE(fs::exists(sys.desktop)) << "no desktop shortcut wanted: the old one goes";
    EXPECT_TRUE(fs::exists(sys.startMenu));
}

TEST_F(InstallApp, FailuresStopAtTheirStep) {
    // The copy fails: the installed executable stays under its previous name.
    ASSERT_TRUE(installApp(sys, where, true, true).ok());
    sys.entry.reset();
    fs::path missing = root.path() / "absent" / "kalmeo.exe";
    sys.exe = missing;
    auto copied = installApp(sys, where, true, true);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.message(), "copie de l'application : lecture de « " + pathToUtf8(missing) + " » impossible");
    EXPECT_TRUE(fs::exists(where.previousExe()));
    EXPECT_FALSE(sys.entry);

    // A shortcut that cannot be made ends the installation before the registry.
    sys.exe = root.path() / "Téléchargements" / "kalmeo.exe";
    sys.shortcutError = "création de raccourci impossible (0x80004005)";
    auto linked = installApp(sys, where, true, true);
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.message(), sys.shortcutError);
    EXPECT_FALSE(sys.entry);
    EXPECT_TRUE(fs::exists(where.exe())) << "a later installation deletes the .old again";
}

TEST_F(InstallApp, RefusesWhatCannotBeFound) {
    installLayout relative{fs::path("Programs") / "Kalmeo", where.dataDir};
    auto r = installApp(sys, relative, true, true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), "dossier d'installation introuvable (LOCALAPPDATA est vide)");
    EXPECT_FALSE(fs::exists(fs::path("Programs")));
    sys.exe.clear();
    EXPECT_EQ(installApp(sys, where, true, true).message(), "chemin de l'application introuvable");
    EXPECT_TRUE(sys.shortcuts.empty());
}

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
    EXPECT_EQ(uninstallValues(exe, icon, 5119), expected);
    expected.pop_back();
    EXPECT_EQ(uninstallValues(exe, icon, std::nullopt), expected) << "no size when it cannot be read";
    EXPECT_EQ(std::get<std::uint32_t>(uninstallValues(exe, icon, std::uintmax_t{1} << 50).back().data), 0xFFFFFFFFu);
}

TEST_F(InstallApp, LaunchStartsTheInstalledCopy) {
    ASSERT_TRUE(launchInstalled(sys, where).ok());
    ASSERT_EQ(sys.starts.size(), 1u);
    EXPECT_EQ(sys.starts[0].exe, where.exe());
    EXPECT_EQ(sys.starts[0].arguments, "-apres-installation");
    EXPECT_EQ(sys.starts[0].workingDir, where.dir);
    EXPECT_FALSE(sys.starts[0].hidden);
    sys.failStarts = true;
    EXPECT_FALSE(launchInstalled(sys, where).ok());
}

using UninstallApp = installFixture;

TEST_F(UninstallApp, RemovesEntriesAtOnceAndFoldersLater) {
    ASSERT_TRUE(installApp(sys, where, true, true).ok());
    fs::create_directories(where.dataDir);
    uninstallReport report = uninstallApp(sys, where);
    EXPECT_TRUE(report.kept.empty());
    EXPECT_FALSE(sys.autostart);
    EXPECT_FALSE(sys.entry);
    EXPECT_FALSE(fs::exists(sys.startMenu));
    EXPECT_FALSE(fs::exists(sys.desktop));
    EXPECT_TRUE(fs::exists(where.exe())) << "the folders go after this process has ended";
    ASSERT_EQ(sys.starts.size(), 1u);
    EXPECT_EQ(sys.starts[0].exe, fs::path("cmd.exe"));
    EXPECT_TRUE(sys.starts[0].hidden);
    EXPECT_EQ(sys.starts[0].workingDir, fs::temp_directory_path()) << "not inside a folder it deletes";
    EXPECT_EQ(sys.starts[0].arguments, delayedRemoval({where.dir, where.dataDir}));
    EXPECT_EQ(farewellText(report), "Kalmeo a été désinstallé. Prends soin de toi !");
}

TEST_F(UninstallApp, NeverHandsOverAFolderItCannotVouchFor) {
    struct row {
        installLayout layout;
        std::size_t removed;
        std::string farewell;
    } rows[] = {
        {{fs::path("Programs") / "Kalmeo", fs::path(".") / "Kalmeo"},
         0,
         "Kalmeo a été désinstallé. Prends soin de toi !\n\nPar prudence, Kalmeo n'a pas supprimé le dossier du "
         "programme (son emplacement est introuvable) ni le dossier de tes données (son emplacement est "
         "introuvable) : tu peux le faire toi-même."},
        {{fs::path("Programs") / "Kalmeo", where.dataDir},
         1,
         "Kalmeo a été désinstallé. Prends soin de toi !\n\nPar prudence, Kalmeo n'a pas supprimé le dossier du "
         "programme (son emplacement est introuvable) : tu peux le faire toi-même."},
        {{root.path() / "100%PATH%" / "Kalmeo", root.path()},
         0,
         "Kalmeo a été désinstallé. Prends soin de toi !\n\nPar prudence, Kalmeo n'a pas supprimé le dossier du "
         "programme « " + pathToUtf8(root.path() / "100%PATH%" / "Kalmeo") + " » ni le dossier de tes données « " +
             pathToUtf8(root.path()) + " » : tu peux le faire toi-même."},
    };
    for (const auto& r : rows) {
        sys.starts.clear();
        uninstallReport report = uninstallApp(sys, r.layout);
        EXPECT_EQ(farewellText(report), r.farewell);
        if (r.removed == 0) {
            EXPECT_TRUE(sys.starts.empty()) << "nothing handed to the command interpreter";
        } else {
            ASSERT_EQ(sys.starts.size(), 1u);
            EXPECT_EQ(sys.starts[0].arguments, delayedRemoval({r.layout.dataDir}));
        }
        EXPECT_FALSE(sys.entry) << "the rest is removed anyway";
    }
    sys.failStarts = true;
    EXPECT_EQ(uninstallApp(sys, where).kept.size(), 2u) << "folders left when the interpreter cannot start";
}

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
    EXPECT_FALSE(removableFolder(dir.path().root_path()));
}

TEST(DelayedRemoval, WaitsThenDeletesEachFolderAndTriesAgainLater) {
    fs::path a = fs::path("/p/Programs/Kalmeo"), b = fs::path("/p/Roaming/Kalmeo");
    std::string qa = pathToUtf8(a.lexically_normal().make_preferred());
    std::string qb = pathToUtf8(b.lexically_normal().make_preferred());
    auto attempt = [&](int pings) {
        return "ping -n " + std::to_string(pings) + " 127.0.0.1 >nul & rmdir /s /q \"" + qa + "\" & rmdir /s /q \"" + qb +
               "\"";
    };
    EXPECT_EQ(delayedRemoval({a, b}),
              "/c \"" + attempt(3) + " & " + attempt(4) + " & " + attempt(6) + " & " + attempt(11) + "\"");
}

}  // namespace
}  // namespace kalmeo
