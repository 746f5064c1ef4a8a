// Installs, updates and uninstalls that fail or overlap at the moments that
// decide whether a person keeps the program: each sequence ends with exactly one
// Kalmeo running (none after an uninstallation) and nothing of it left behind.
#include <windows.h>

#include <functional>
#include <set>

#include "install_support.hpp"

namespace {

using namespace wineinstall;

// The tags that downloadedCopy appends to the built executable. The installed copy's bytes are the
// build plus one of them, which is how the checks tell the first version from the second.
const std::string v1 = "version 1", v2 = "version 2";

// The kalmeo.exe processes that run, whatever their folder.
std::vector<DWORD> kalmeoProcesses() {
    std::vector<DWORD> out;
    for (const PROCESSENTRY32W& entry : processEntries())
        if (_wcsicmp(entry.szExeFile, L"kalmeo.exe") == 0) out.push_back(entry.th32ProcessID);
    return out;
}

// Instances are counted by their KalmeoMain windows and processes by image name.
// expectOneInstalledCopy needs both at one, so an extra kalmeo.exe with no window still fails it.
int trayInstances() { return static_cast<int>(windowsOfClass(L"KalmeoMain", false).size()); }

std::set<std::wstring> filesIn(const fs::path& dir) {
    std::set<std::wstring> out;
    // The error_code overload keeps a missing folder from throwing: a deleted install folder gives
    // an empty set, and any iteration error ends the loop with what was gathered so far.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.insert(it->path().filename());
    return out;
}

// Exactly one Kalmeo runs, the installed copy with these bytes, alone in its
// process, and the install folder holds the program and its icon only.
void expectOneInstalledCopy(const std::string& tag) {
    std::string expected = bytesOf(builtExe()) + tag;
    // All conditions are polled together for up to 60 s, because a hand-over briefly has more than
    // one process. The message after the wait recomputes the counts, so it shows the state at that
    // moment.
    EXPECT_TRUE(waitFor(
        [&] {
            return trayInstances() == 1 && kalmeoProcesses().size() == 1 && same(runningImage(), installedExe()) &&
                   filesIn(installDir()) == std::set<std::wstring>{L"kalmeo.exe", L"kalmeo.ico"};
        },
        60s))
        << "instances " << trayInstances() << ", processes " << kalmeoProcesses().size() << ", files "
        << filesIn(installDir()).size();
    // Comparing as a bool keeps gtest from printing both executables' bytes when they differ.
    EXPECT_EQ(bytesOf(installedExe()) == expected, true) << "the installed copy is " << tag;
}

void expectNothingLeft() {
    // Processes are awaited first, since a running copy keeps its executable in the install
    // folder.
    EXPECT_TRUE(waitFor([] { return kalmeoProcesses().empty(); }, 30s)) << "no Kalmeo runs";
    EXPECT_TRUE(waitFor([] { return !fs::exists(installDir()) && !fs::exists(dataDir()); }, 60s))
        << "both folders are gone";
    waitForDelayedRemoval();
    EXPECT_TRUE(waitFor([] { return !fs::exists(fs::temp_directory_path() / L"kalmeo-suppression.txt"); }, 30s))
        << "the removal's note goes with it";
}

// Installs the first version from a downloaded copy and waits until it runs.
void freshInstall() {
    // Any instance left by a previous row is quit first. The config written next puts the first
    // break an hour away, so no break comes during a sequence.
    quitRunning();
    writeConfig();
    process install(downloadedCopy(L"v1", v1), L"-installer");
    // An ASSERT here only returns from freshInstall. The loop below checks HasFatalFailure to stop
    // the rows.
    ASSERT_EQ(install.waitExit(60000), 0);
    expectOneInstalledCopy(v1);
}

void uninstallAll() {
    process uninstall(installedExe(), L"-desinstaller", scratch());
    // closeMessageBox reads the farewell and dismisses it. The uninstaller's exit is awaited only
    // after that.
    EXPECT_EQ(closeMessageBox(30s), L"Kalmeo a été désinstallé. Prends soin de toi !");
    EXPECT_EQ(uninstall.waitExit(20000), 0);
    expectNothingLeft();
}

// Runs the update with the second version and gives the text of its message box.
std::wstring failedUpdate() {
    process update(downloadedCopy(L"v2", v2), L"-mettre-a-jour");
    // The box is closed before waitExit: a failed update is still expected to end with status 0.
    std::wstring text = closeMessageBox(60s);
    EXPECT_EQ(update.waitExit(30000), 0);
    return text;
}

// Each sequence starts from a fresh installation of the first version that runs.
struct sequence {
    // Shown through SCOPED_TRACE, so a failure names its row.
    const char* what;
    std::function<void()> run;
};

TEST(KalmeoLifecycle, NoSequenceLeavesTheUserWithoutKalmeoOrWithItsFiles) {
    sequence rows[] = {
        {"an update whose copy fails twice before anything is closed",
         [] {
             // An unchanged handle after the failures shows that the running instance was never
             // closed and restarted.
             HWND before = mainWindow();
             // A non-empty folder at the path of the update's new copy makes that copy fail.
             // Removing it below lets the third update succeed.
             fs::create_directories(installDir() / L"kalmeo.exe.new" / L"verrou");
             for (int i = 0; i < 2; ++i) {
                 std::wstring text = failedUpdate();
                 // rfind with position 0 is a starts-with test: it returns 0 only when the text
                 // begins with the prefix. Only the length is printed on failure.
                 EXPECT_EQ(text.rfind(L"Mise à jour impossible : copie de l'application : ", 0), 0u) << text.size();
                 EXPECT_EQ(mainWindow(), before) << "the running copy was never closed";
             }
             fs::remove_all(installDir() / L"kalmeo.exe.new");
             process update(downloadedCopy(L"v2", v2), L"-mettre-a-jour");
             ASSERT_EQ(update.waitExit(60000), 0);
             expectOneInstalledCopy(v2);
         }},
        {"an update whose installed copy is locked, twice",
         [] {
             // This handle shares reading only, so writing, renaming or deleting the installed
             // executable fails while it stays open.
             HANDLE lock = CreateFileW(installedExe().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       0, nullptr);
             ASSERT_NE(lock, INVALID_HANDLE_VALUE);
             for (int i = 0; i < 2; ++i) {
                 std::wstring text = failedUpdate();
                 EXPECT_EQ(text.rfind(L"Mise à jour impossible : remplacement de l'application : ", 0), 0u)
                     << text.size();
                 expectOneInstalledCopy(v1);
             }
             CloseHandle(lock);
             process update(downloadedCopy(L"v2", v2), L"-mettre-a-jour");
             ASSERT_EQ(update.waitExit(60000), 0);
             expectOneInstalledCopy(v2);
         }},
        {"an installation with LOCALAPPDATA empty while the installed copy runs",
         [] {
             HWND before = mainWindow();
             fs::path copy = downloadedCopy(L"v2", v2);
             wchar_t saved[MAX_PATH] = {};
             GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
             // The child is started while the variable is empty, so it inherits the empty value.
             // The test's own value is put back at once for the rest of the test.
             SetEnvironmentVariableW(L"LOCALAPPDATA", L"");
             process install(copy, L"-installer", scratch());
             SetEnvironmentVariableW(L"LOCALAPPDATA", saved);
             EXPECT_EQ(closeMessageBox(60s),
                       L"Installation impossible : dossier d'installation introuvable (LOCALAPPDATA est vide)");
             EXPECT_EQ(install.waitExit(30000), 0);
             EXPECT_EQ(mainWindow(), before) << "the running copy was never closed";
             expectOneInstalledCopy(v1);
         }},
        {"three starts of a downloaded copy while the installed one runs",
         [] {
             fs::path copy = downloadedCopy(L"v2", v2);
             process first(copy, L"");
             // The KalmeoSetup window marks the first start as the one serving the setup page. The
             // next two starts must find it and exit.
             ASSERT_TRUE(waitFor([] { return FindWindowW(L"KalmeoSetup", nullptr) != nullptr; }, 60s))
                 << "the first opens its setup page";
             for (int i = 0; i < 2; ++i) {
                 process again(copy, L"");
                 EXPECT_EQ(again.waitExit(30000), 0) << "a later start hands over and ends";
             }
             EXPECT_EQ(kalmeoProcesses().size(), 2u) << "the installed copy and one setup page";
             // A zero wait that gives -1 means the process was still running at that instant. It
             // is terminated because it does not end by itself.
             EXPECT_EQ(first.waitExit(0), -1) << "the first still serves its page";
             TerminateProcess(first.pi.hProcess, 0);
             first.waitExit(10000);
             expectOneInstalledCopy(v1);
         }},
        {"an uninstallation whose farewell stays open 30 s",
         [] {
             process uninstall(installedExe(), L"-desinstaller", scratch());
             // Only the box's appearance is awaited, not its closing, so the farewell stays open
             // through the sleep. closeMessageBox then finds it within its 1 s.
             ASSERT_TRUE(waitFor([] { return FindWindowW(L"#32770", L"Kalmeo") != nullptr; }, 30s));
             // The user reads the farewell for a while.
             std::this_thread::sleep_for(30s);
             EXPECT_EQ(closeMessageBox(1s), L"Kalmeo a été désinstallé. Prends soin de toi !");
             EXPECT_EQ(uninstall.waitExit(20000), 0);
             expectNothingLeft();
         }},
        {"an uninstallation, then an installation within 3 s",
         [] {
             process uninstall(installedExe(), L"-desinstaller", scratch());
             EXPECT_EQ(closeMessageBox(30s), L"Kalmeo a été désinstallé. Prends soin de toi !");
             EXPECT_EQ(uninstall.waitExit(20000), 0);
             process install(downloadedCopy(L"v2", v2), L"-installer");
             ASSERT_EQ(install.waitExit(90000), 0);
             // The config is written while the delayed removal may still be retrying. The check
             // after waitForDelayedRemoval shows that the new data folder survived it.
             writeConfig();
             // The removal the uninstallation started tries for about 20 s.
             waitForDelayedRemoval();
             EXPECT_TRUE(fs::exists(dataDir() / L"config.json")) << "the new data stays";
             expectOneInstalledCopy(v2);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        freshInstall();
        // Without this return, a failed installation would run the row against a missing copy.
        if (::testing::Test::HasFatalFailure()) return;
        r.run();
        // Whatever the sequence left running goes with the uninstallation.
        if (mainWindow()) uninstallAll();
        else expectNothingLeft();
    }
}

}  // namespace
