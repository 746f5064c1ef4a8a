// kalmeo.exe installing, updating and uninstalling itself, in a Wine prefix made
// for this test alone (cmake/wine-own-prefix.sh), on a virtual display; and the
// settings panel opening in the default browser when no WebView2 runtime exists.
#include <windows.h>

#include "install_support.hpp"

namespace {

using namespace wineinstall;

// One test walks the whole life: each step needs the state the previous one left.
TEST(KalmeoInstall, InstallRefreshUpdateUninstall) {
    writeConfig();
    fs::path first = downloadedCopy(L"v1", "version 1");

    // Installation from a downloaded copy.
    process install(first, L"-installer");
    ASSERT_TRUE(install.started);
    ASSERT_EQ(install.waitExit(60000), 0);
    ASSERT_TRUE(fs::exists(installedExe()));
    EXPECT_EQ(bytesOf(installedExe()), bytesOf(first));
    EXPECT_EQ(bytesOf(installDir() / L"kalmeo.ico").substr(0, 4), std::string("\0\0\1\0", 4));
    EXPECT_TRUE(same(linkTarget(startMenuLink()), installedExe())) << linkTarget(startMenuLink()).size();
    EXPECT_TRUE(same(linkTarget(desktopLink()), installedExe()));
    std::wstring exe = installedExe().wstring();
    EXPECT_EQ(regString(uninstallKey, L"DisplayName"), L"Kalmeo");
    EXPECT_EQ(regString(uninstallKey, L"DisplayVersion"), L"1.0.0");
    EXPECT_EQ(regString(uninstallKey, L"Publisher"), L"Kalmeo");
    EXPECT_EQ(regString(uninstallKey, L"DisplayIcon"), (installDir() / L"kalmeo.ico").wstring());
    EXPECT_EQ(regString(uninstallKey, L"InstallLocation"), installDir().wstring());
    EXPECT_EQ(regString(uninstallKey, L"UninstallString"), L"\"" + exe + L"\" -desinstaller");
    EXPECT_EQ(regNumber(uninstallKey, L"NoModify"), 1);
    EXPECT_EQ(regNumber(uninstallKey, L"NoRepair"), 1);
    EXPECT_EQ(regNumber(uninstallKey, L"EstimatedSize"), static_cast<long>(fs::file_size(installedExe()) / 1024));
    EXPECT_EQ(regString(runKey, L"Kalmeo"), L"\"" + exe + L"\" -demarrage");
    ASSERT_TRUE(waitFor([] { return same(runningImage(), installedExe()); }, 60s)) << "the installed copy runs";

    // The installer run from the installed copy makes no copy of itself.
    process again(installedExe(), L"-installer");
    ASSERT_EQ(again.waitExit(60000), 0);
    EXPECT_FALSE(fs::exists(installDir() / L"kalmeo.exe.old"));
    EXPECT_EQ(bytesOf(installedExe()), bytesOf(first));
    ASSERT_TRUE(waitFor([] { return same(runningImage(), installedExe()); }, 60s));

    // The user removes the desktop shortcut and turns autostart off; a newer copy
    // updates the running one in place and keeps both choices.
    fs::remove(desktopLink());
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_SET_VALUE, &run), ERROR_SUCCESS);
    RegDeleteValueW(run, L"Kalmeo");
    RegCloseKey(run);
    HWND before = mainWindow();
    fs::path second = downloadedCopy(L"v2", "version 2");
    process update(second, L"-mettre-a-jour");
    bool sawPrevious = waitFor([] { return fs::exists(installDir() / L"kalmeo.exe.old"); }, 30s, 10ms);
    EXPECT_TRUE(sawPrevious) << "the replaced executable is kept as kalmeo.exe.old";
    ASSERT_EQ(update.waitExit(60000), 0);
    EXPECT_FALSE(IsWindow(before)) << "the running copy was closed";
    EXPECT_EQ(bytesOf(installedExe()), bytesOf(second));
    EXPECT_FALSE(fs::exists(desktopLink()));
    EXPECT_TRUE(fs::exists(startMenuLink()));
    EXPECT_EQ(regString(runKey, L"Kalmeo"), L"<absent>");
    ASSERT_TRUE(waitFor([&] { return mainWindow() && mainWindow() != before; }, 60s)) << "the new copy runs";
    EXPECT_TRUE(waitFor([] { return !fs::exists(installDir() / L"kalmeo.exe.old"); }, 60s))
        << "removed by the first start of the new copy";

    // Uninstallation: entry, Run value and shortcuts at once, folders after the end.
    ASSERT_TRUE(setRegString(HKEY_CURRENT_USER, runKey, L"Kalmeo", L"\"" + exe + L"\" -demarrage"));
    process uninstall(installedExe(), L"-desinstaller", scratch());
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = FindWindowW(L"#32770", L"Kalmeo")) != nullptr; }, 30s))
        << "the farewell";
    EXPECT_FALSE(keyExists(uninstallKey));
    EXPECT_EQ(regString(runKey, L"Kalmeo"), L"<absent>");
    EXPECT_FALSE(fs::exists(startMenuLink()));
    EXPECT_FALSE(fs::exists(desktopLink()));
    EXPECT_EQ(mainWindow(), nullptr) << "the running copy was closed";
    EXPECT_EQ(closeMessageBox(1s), L"Kalmeo a été désinstallé. Prends soin de toi !");
    ASSERT_EQ(uninstall.waitExit(60000), 0);
    // A loaded machine can take a while to run the delayed removal: the deadline is generous.
    EXPECT_TRUE(waitFor([] { return !fs::exists(installDir()) && !fs::exists(dataDir()); }, 60s))
        << "both folders deleted a few seconds after the end";
    waitForDelayedRemoval();
}

TEST(KalmeoInstall, UninstallWithoutLocalAppDataDeletesNothingRelative) {
    quitRunning();
    fs::path work = scratch() / L"dossier courant";
    fs::create_directories(work / L"Programs" / L"Kalmeo");
    std::ofstream(work / L"Programs" / L"Kalmeo" / L"précieux.txt") << "à garder";
    // The delayed deletion runs in the temporary folder: nothing there either.
    fs::path temp = fs::temp_directory_path() / L"Programs" / L"Kalmeo";
    fs::create_directories(temp);
    std::ofstream(temp / L"précieux.txt") << "à garder";
    writeConfig();
    fs::path copy = downloadedCopy(L"v3", "version 3");

    wchar_t saved[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    SetEnvironmentVariableW(L"LOCALAPPDATA", L"");
    process uninstall(copy, L"-desinstaller", work);
    SetEnvironmentVariableW(L"LOCALAPPDATA", saved);
    ASSERT_TRUE(uninstall.started);
    std::wstring farewell = closeMessageBox(30s);
    EXPECT_NE(farewell.find(L"Par prudence, Kalmeo n'a pas supprimé le dossier du programme (son emplacement est "
                            L"introuvable)"),
              std::wstring::npos)
        << "farewell says what it left";
    ASSERT_EQ(uninstall.waitExit(60000), 0);
    EXPECT_TRUE(waitFor([] { return !fs::exists(dataDir()); }, 60s)) << "the data folder is still removed";
    EXPECT_TRUE(fs::exists(work / L"Programs" / L"Kalmeo" / L"précieux.txt")) << "nothing outside is deleted";
    EXPECT_TRUE(fs::exists(temp / L"précieux.txt"));
    waitForDelayedRemoval();
}

// The browser stand-in writes the address it was given here.
fs::path browserRecord() { return scratch() / L"navigateur.txt"; }
// The address it was given, or "" before it wrote the whole line.
std::string browserAddress() { return completeFirstLine(browserRecord()); }

TEST(KalmeoPanel, WithoutWebViewTheSettingsOpenInTheBrowser) {
    quitRunning();
    writeConfig();
    fs::remove(browserRecord());
    std::wstring command = L"\"" + (exeDir() / L"kalmeo_install_tests.exe").wstring() + L"\" --navigateur \"%1\"";
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        ASSERT_TRUE(setRegString(root, L"Software\\Classes\\http\\shell\\open\\command", nullptr, command));

    fs::path copy = downloadedCopy(L"panneau", "panneau");
    // Installed, so that nothing opens by itself at start.
    process install(copy, L"-installer");
    ASSERT_EQ(install.waitExit(60000), 0);
    ASSERT_TRUE(waitFor([] { return same(runningImage(), installedExe()); }, 60s));
    EXPECT_TRUE(neverDuring([] { return fs::exists(browserRecord()); }, 3s)) << "nothing opened at start";

    ASSERT_TRUE(openTrayMenu());
    ASSERT_TRUE(chooseFromMenuBottom(2)) << "Réglages…, the second entry from the bottom";
    ASSERT_TRUE(waitFor([] { return !browserAddress().empty(); }, 60s)) << "the default browser was started";
    std::string url = browserAddress();
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    ASSERT_EQ(url.back(), '/') << "the settings, without a fragment: " << url;

    DWORD status = 0;
    std::string state = httpCall(L"GET", url + "api/state", status);
    EXPECT_EQ(status, 200u);
    EXPECT_NE(state.find("\"install\""), std::string::npos) << state.substr(0, 200);

    // "Désinstaller" on the page: the program answers, then quits by itself a
    // moment later, its copy removed.
    httpCall(L"POST", url + "api/uninstall", status);
    EXPECT_EQ(status, 204u);
    EXPECT_TRUE(waitFor([] { return mainWindow() == nullptr; }, 30s)) << "the program quits by itself";
    waitForDelayedRemoval();
    EXPECT_FALSE(fs::exists(installedExe()));

    // Installed again and running, the downloaded copy opens the setup page rather
    // than a second tray, in the browser too. Installing from the page replaces the
    // running copy, and the setup's own process ends by itself once the page has
    // shown what was done.
    process reinstall(copy, L"-installer");
    ASSERT_EQ(reinstall.waitExit(60000), 0);
    ASSERT_TRUE(waitFor([] { return same(runningImage(), installedExe()); }, 60s));
    HWND before = mainWindow();
    fs::remove(browserRecord());
    process setup(copy, L"");
    ASSERT_TRUE(waitFor([] { return FindWindowW(L"KalmeoSetup", nullptr) != nullptr; }, 60s)) << "the setup page";
    ASSERT_TRUE(waitFor([] { return !browserAddress().empty(); }, 60s)) << "the setup page went to the default browser";
    std::string setupUrl = browserAddress();
    ASSERT_EQ(setupUrl.rfind("http://127.0.0.1:", 0), 0u) << setupUrl;
    std::string answer = httpCall(L"POST", setupUrl + "api/install", status, R"({"desktop": false, "autostart": false})");
    EXPECT_EQ(status, 200u) << answer;
    EXPECT_NE(answer.find("\"relaunch\":true"), std::string::npos) << answer;
    EXPECT_TRUE(waitFor([&] { return mainWindow() && mainWindow() != before && same(runningImage(), installedExe()); },
                        60s))
        << "the installed copy runs again";
    EXPECT_EQ(setup.waitExit(60000), 0) << "the setup's process ends by itself";
    EXPECT_FALSE(fs::exists(desktopLink())) << "no desktop shortcut, as asked";
    quitRunning();
}

}  // namespace

int main(int argc, char** argv) {
    // Started as the default browser: keep the address for the test.
    if (argc == 3 && std::string(argv[1]) == "--navigateur") {
        std::ofstream(browserRecord(), std::ios::binary) << argv[2] << "\n";
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--console") return wineinstall::consoleChild();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
