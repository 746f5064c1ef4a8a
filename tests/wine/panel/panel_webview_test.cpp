// The settings panel's web view, run by kalmeo.exe against a stand-in WebView2
// runtime (tests/wine/webview_standin) registered as the installed runtime, in a
// Wine prefix made for this test alone, on a virtual display. The stand-in
// records every call it receives, slot by slot, in "appels.txt" of its version
// folder; its view is a child window of the panel, through which the test plays
// the page and the runtime's process.
// kalmeo.exe is not installed here, so each start opens the settings by itself,
// as it does for a new user.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../wine_support.hpp"

namespace {

using namespace winetest;

// How long a wait for the program may last: long enough for a machine busy with
// other tests; a wait that succeeds ends as soon as its condition holds.
constexpr auto patience = 60s;

constexpr wchar_t runtimeKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

fs::path runtimeFolder() { return exeDir() / L"webview-essai" / L"131.0.0.0"; }
fs::path callsFile() { return runtimeFolder() / L"appels.txt"; }
fs::path modeFile() { return runtimeFolder() / L"mode.txt"; }
// The file the stand-in's browser process holds in the user-data folder.
fs::path heldFile() { return dataDir() / L"WebView2" / L"EBWebView" / L"verrou"; }
// The default browser stand-in (this program) writes the address it was given here.
fs::path browserRecord() { return fs::temp_directory_path() / L"kalmeo-navigateur.txt"; }

std::vector<HWND> panels() { return windowsOfClass(L"KalmeoPanel"); }
HWND onlyPanel() {
    auto p = panels();
    return p.size() == 1 ? p[0] : nullptr;
}
HWND viewOf(HWND panel) { return FindWindowExW(panel, nullptr, L"KalmeoEssaiVue", nullptr); }

// Plays the page or the runtime's process through the stand-in's view.
bool tellView(HWND panel, const std::string& command) {
    HWND view = viewOf(panel);
    if (!view) return false;
    COPYDATASTRUCT data{0, static_cast<DWORD>(command.size()), const_cast<char*>(command.data())};
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(view, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, 10000, &answer) &&
           answer;
}

std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::ifstream in(callsFile(), std::ios::binary);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}
std::size_t countCalls(const std::string& start) {
    auto all = calls();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}
std::size_t countExact(const std::string& line) {
    auto all = calls();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
}
// The first recorded call that starts so, or "".
std::string firstCall(const std::string& start) {
    for (const auto& l : calls())
        if (l.rfind(start, 0) == 0) return l;
    return {};
}
// Index of the first call that starts so, or -1.
long indexOf(const std::string& start) {
    auto all = calls();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].rfind(start, 0) == 0) return static_cast<long>(i);
    return -1;
}
bool faultsRecorded() {
    for (const auto& l : calls())
        if (l.find("inattendu") != std::string::npos || l.find("autre fil") != std::string::npos ||
            l.find("ne repond pas") != std::string::npos || l.find("ne demarre pas") != std::string::npos ||
            l.find("ne peut pas prendre") != std::string::npos)
            return true;
    return false;
}
std::string allCalls() {
    std::string s;
    for (const auto& l : calls()) s += "  " + l + "\n";
    return s;
}

constexpr char navigateCall[] = "ICoreWebView2[5] Navigate ";
std::string panelUrl() {
    std::string n = firstCall(navigateCall);
    return n.empty() ? n : n.substr(sizeof navigateCall - 1);
}

int httpStatus(const std::string& url) {
    DWORD status = 0;
    httpCall(L"GET", url, status);
    return static_cast<int>(status);
}

std::string browserAddress() { return completeFirstLine(browserRecord()); }

// Whether the user-data folder's file is free: nobody holds it open.
bool heldFileFree() {
    if (!fs::exists(heldFile())) return true;
    return DeleteFileW(heldFile().c_str()) != 0;
}

class PanelWebView : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(dataDir(), ec);
        fs::create_directories(dataDir());
        // No break during a test.
        std::ofstream(dataDir() / L"config.json") << R"({"intervalle_min_minutes": 60, "intervalle_max_minutes": 60,
            "duree_pause_minutes": 0.5, "avertissement_secondes": 0, "quiz": "non", "metier": "autre",
            "fond": "ciel", "mode_reunion": false, "verifier_mises_a_jour": false})";
        fs::remove(callsFile(), ec);
        fs::remove(modeFile(), ec);
        fs::remove(browserRecord(), ec);
        ASSERT_TRUE(setRegString(HKEY_CURRENT_USER, runtimeKey, L"EBWebView", runtimeFolder().wstring()));
        std::wstring browser = L"\"" + (exeDir() / L"kalmeo_panel_tests.exe").wstring() + L"\" --navigateur \"%1\"";
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            ASSERT_TRUE(setRegString(root, L"Software\\Classes\\http\\shell\\open\\command", nullptr, browser));
    }

    void TearDown() override {
        if (kalmeo) {
            if (HWND main = mainWindow()) PostMessageW(main, quitMessage, 0, 0);
            EXPECT_EQ(kalmeo->waitExit(20000), 0) << "left by itself with status 0";
            kalmeo.reset();
        }
        // The runtime's browser lets the user-data folder go a moment after its host
        // ended; the next test's browser could not start while it holds it.
        EXPECT_TRUE(waitFor([] { return heldFileFree(); }, patience)) << "the user-data folder is let go";
        RegDeleteTreeW(HKEY_CURRENT_USER, runtimeKey);
    }

    void setMode(const std::string& mode) { std::ofstream(modeFile()) << mode << "\n"; }

    void start() {
        kalmeo = std::make_unique<process>(builtExe(), L"");
        ASSERT_TRUE(kalmeo->started);
        ASSERT_TRUE(waitFor([] { return mainWindow() != nullptr; }, patience)) << "the program is up";
    }

    void openMenu() { ASSERT_TRUE(openTrayMenu()); }
    // The entry of the open tray menu that many entries up from its bottom:
    // "Réglages…" is the second, "Mon rythme…" the third.
    void pickFromBottom(int up) { ASSERT_TRUE(chooseFromMenuBottom(up)); }
    void pickSettings() { pickFromBottom(2); }
    void chooseSettings() {
        openMenu();
        pickSettings();
    }

    // The panel shown, its page asked for.
    HWND waitForPanel(std::size_t navigations = 1) {
        HWND panel = nullptr;
        EXPECT_TRUE(waitFor([&] { return (panel = onlyPanel()) && countCalls(navigateCall) >= navigations; }, patience))
            << allCalls();
        return panel;
    }

    // The page went to the default browser: the panel's address, which the
    // server still answers, and no panel window left.
    void expectBrowserFallback(std::chrono::milliseconds limit) {
        ASSERT_TRUE(waitFor([] { return fs::exists(browserRecord()) && !browserAddress().empty(); }, limit))
            << allCalls();
        std::string url = browserAddress();
        EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
        EXPECT_EQ(httpStatus(url + "api/state"), 200) << "the server keeps serving the page";
        EXPECT_TRUE(waitFor([] { return panels().empty(); }, patience));
        EXPECT_NE(mainWindow(), nullptr) << "the program keeps running";
    }

    std::unique_ptr<process> kalmeo;
};

TEST_F(PanelWebView, OpensOnceClosesFromItsPageAndQuitsCleanly) {
    start();
    HWND panel = waitForPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(faultsRecorded()) << allCalls();

    // Where the window goes: centred in the primary monitor's work area at 96 DPI.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int ww = work.right - work.left, wh = work.bottom - work.top;
    int width = std::min(1280, ww - 32), height = std::min(880, wh - 48);
    RECT expected{work.left + (ww - width) / 2, work.top + (wh - height) / 2, 0, 0};
    expected.right = expected.left + width;
    expected.bottom = expected.top + height;
    RECT placed{};
    GetWindowRect(panel, &placed);
    EXPECT_TRUE(EqualRect(&placed, &expected)) << placed.left << "," << placed.top << " " << placed.right << ","
                                               << placed.bottom;
    wchar_t title[64] = {};
    GetWindowTextW(panel, title, 64);
    EXPECT_EQ(std::wstring(title), L"Réglages · Kalmeo");

    // The runtime started as asked: our user-data folder, the runtime's version,
    // the environment of the page, on a single-threaded apartment.
    std::string creation = firstCall("CreateWebViewEnvironmentWithOptionsInternal ");
    std::string folder = (dataDir() / L"WebView2").string();
    EXPECT_EQ(creation, "CreateWebViewEnvironmentWithOptionsInternal 1 0 dossier=" + folder +
                            " version=131.0.0.0 appartement=STA couleur=FF0E1013 arguments=--overscroll-history-"
                            "navigation=0 --disable-features=ElasticOverscroll,OverscrollHistoryNavigation");
    // The view fills the window, without developer tools, with the close
    // function defined before the page loads, at the server's address.
    RECT client{};
    GetClientRect(panel, &client);
    std::string bounds = "ICoreWebView2Controller[6] put_Bounds 0 0 " + std::to_string(client.right) + " " +
                         std::to_string(client.bottom);
    EXPECT_GE(countCalls(bounds), 1u) << allCalls();
    RECT view{};
    GetWindowRect(viewOf(panel), &view);
    EXPECT_EQ(view.right - view.left, client.right);
    EXPECT_EQ(view.bottom - view.top, client.bottom);
    EXPECT_TRUE(IsWindowVisible(viewOf(panel)));
    std::string script = firstCall("ICoreWebView2[27] AddScriptToExecuteOnDocumentCreated ");
    EXPECT_NE(script.find("window.kalmeoFermer = function () { window.chrome.webview.postMessage('kalmeoFermer'); }"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("window.addEventListener('drop', function (e) { e.preventDefault(); });"),
              std::string::npos)
        << "a dropped file does not replace the page: " << script;
    long navigate = indexOf(navigateCall);
    for (const char* before : {"ICoreWebView2Settings[12] put_AreDevToolsEnabled 0",
                               "ICoreWebView2[27] AddScriptToExecuteOnDocumentCreated",
                               "ICoreWebView2[34] add_WebMessageReceived jeton 41",
                               "ICoreWebView2Controller[4] put_IsVisible 1"}) {
        EXPECT_GE(indexOf(before), 0) << before;
        EXPECT_LT(indexOf(before), navigate) << before;
    }
    EXPECT_GT(indexOf("ICoreWebView2Controller[12] MoveFocus 0"), navigate) << "the keyboard goes to the page";
    std::string url = panelUrl();
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(url.back(), '/') << "the settings, without a fragment";
    EXPECT_EQ(httpStatus(url + "api/state"), 200);

    // "Réglages…" again brings the same window forward: the menu took the foreground.
    openMenu();
    EXPECT_NE(GetForegroundWindow(), panel);
    pickSettings();
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == panel; }, patience)) << "the panel is brought forward";
    EXPECT_TRUE(neverDuring([] { return panels().size() != 1; }, 2s)) << "still one panel";
    EXPECT_EQ(countCalls("CreateWebViewEnvironmentWithOptionsInternal"), 1u);
    EXPECT_EQ(countCalls(navigateCall), 1u) << "the page stays where it is";

    // "Mon rythme…" turns the open page to its tab, through its fragment.
    openMenu();
    pickFromBottom(3);
    EXPECT_TRUE(waitFor([&] { return countExact(navigateCall + url + "#rythme") == 1; }, patience)) << allCalls();
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == panel; }, patience)) << "the panel is brought forward";
    EXPECT_EQ(panels().size(), 1u);

    // Only the page at the panel's address may close it, and only with its message.
    ASSERT_TRUE(tellView(panel, "message http://127.0.0.1:1/autre/\nkalmeoFermer"));
    ASSERT_TRUE(tellView(panel, "message " + url + "\nautre chose"));
    EXPECT_TRUE(neverDuring([&] { return !IsWindow(panel); }, 3s)) << "the panel stays";
    ASSERT_TRUE(tellView(panel, "message " + url + "#apprendre\nkalmeoFermer"));
    EXPECT_TRUE(waitFor([&] { return !IsWindow(panel); }, patience)) << "the page closed it";
    EXPECT_TRUE(waitFor([] { return countCalls("fin ICoreWebView2Environment") == 1; }, patience)) << allCalls();
    EXPECT_EQ(countCalls("ICoreWebView2[35] remove_WebMessageReceived jeton 41"), 1u) << allCalls();
    EXPECT_EQ(countCalls("ICoreWebView2Controller[24] Close"), 1u);
    // Everything the host was given is released: no cycle keeps any of it.
    for (const char* released : {"fin ICoreWebView2Controller", "fin ICoreWebView2", "fin ICoreWebView2Settings"})
        EXPECT_EQ(countExact(released), 1u) << released;
    EXPECT_FALSE(fs::exists(browserRecord())) << "closing is no failure";

    // It opens again, in the same runtime library.
    chooseSettings();
    panel = waitForPanel(3);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(countCalls("bibliotheque chargee"), 1u) << "the library is loaded once";
    EXPECT_EQ(countCalls("CreateWebViewEnvironmentWithOptionsInternal"), 2u);
    EXPECT_FALSE(faultsRecorded()) << allCalls();

    // Quitting with the panel open: the view is closed, the runtime's process has
    // left the user-data folder by the time the program ends, the library is freed.
    ASSERT_TRUE(fs::exists(heldFile()));
    PostMessageW(mainWindow(), quitMessage, 0, 0);
    ASSERT_EQ(kalmeo->waitExit(20000), 0);
    EXPECT_TRUE(heldFileFree()) << "the runtime's process ended before the program";
    kalmeo.reset();
    EXPECT_EQ(countCalls("ICoreWebView2Controller[24] Close"), 2u) << allCalls();
    EXPECT_EQ(countCalls("ICoreWebView2[35] remove_WebMessageReceived jeton 41"), 2u);
    EXPECT_EQ(countCalls("fin ICoreWebView2Environment"), 2u);
    EXPECT_EQ(countCalls("bibliotheque liberee"), 1u) << allCalls();
    EXPECT_FALSE(faultsRecorded()) << allCalls();
}

TEST_F(PanelWebView, FollowsAChangeOfScale) {
    start();
    HWND panel = waitForPanel();
    ASSERT_NE(panel, nullptr);
    // Moved to a monitor at 144 DPI: the system suggests a larger rectangle.
    RECT suggested{40, 30, 40 + 1200, 30 + 760};
    ASSERT_TRUE(tellView(panel, "dpi 144 40 30 1240 790"));
    RECT placed{};
    ASSERT_TRUE(waitFor(
        [&] {
            GetWindowRect(panel, &placed);
            return EqualRect(&placed, &suggested);
        },
        patience))
        << placed.left << "," << placed.top << " " << placed.right << "," << placed.bottom;
    RECT client{};
    GetClientRect(panel, &client);
    std::string bounds = "ICoreWebView2Controller[6] put_Bounds 0 0 " + std::to_string(client.right) + " " +
                         std::to_string(client.bottom);
    EXPECT_TRUE(waitFor([&] { return countCalls(bounds) >= 1; }, patience)) << "the view follows: " << allCalls();
    EXPECT_FALSE(faultsRecorded()) << allCalls();
}

// The stand-in's browser program, started with `parent` named as its parent as a
// browser of an earlier Kalmeo looks once the system has given that Kalmeo's number
// to a new one. It holds its own user-data folder until `release` is set.
struct strayBrowser {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, L"Local\\KalmeoEssaiEgare");
    PROCESS_INFORMATION pi{};
    bool started = false;

    explicit strayBrowser(DWORD parent) {
        HANDLE parentProcess = OpenProcess(PROCESS_CREATE_PROCESS, FALSE, parent);
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> buffer(size);
        auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
        if (!parentProcess || !release || !InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return;
        if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parentProcess,
                                      sizeof parentProcess, nullptr, nullptr)) {
            std::wstring cmd = L"\"" + (runtimeFolder() / L"navigateur-essai.exe").wstring() + L"\" \"" +
                               (fs::temp_directory_path() / L"kalmeo-egare").wstring() + L"\" Local\\KalmeoEssaiEgare " +
                               std::to_wstring(GetCurrentProcessId());
            STARTUPINFOEXW si{};
            si.StartupInfo.cb = sizeof si;
            si.lpAttributeList = attributes;
            started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE,
                                     EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                                     &si.StartupInfo, &pi);
        }
        DeleteProcThreadAttributeList(attributes);
        CloseHandle(parentProcess);
    }
    ~strayBrowser() {
        if (started) {
            TerminateProcess(pi.hProcess, 0);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        if (release) CloseHandle(release);
    }
    DWORD namedParent() const {
        for (const PROCESSENTRY32W& entry : processEntries())
            if (entry.th32ProcessID == pi.dwProcessId) return entry.th32ParentProcessID;
        return 0;
    }
    bool ended() const { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }
};

TEST_F(PanelWebView, ABrowserLeftByAnEarlierKalmeoIsNotTakenForItsOwn) {
    start();
    HWND panel = waitForPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(tellView(panel, "message " + panelUrl() + "\nkalmeoFermer"));
    ASSERT_TRUE(waitFor([&] { return !IsWindow(panel); }, patience)) << "the page closed it";

    strayBrowser stray(kalmeo->pi.dwProcessId);
    ASSERT_TRUE(stray.started);
    ASSERT_EQ(stray.namedParent(), kalmeo->pi.dwProcessId) << "it names Kalmeo as its parent";
    chooseSettings();
    panel = waitForPanel(2);
    ASSERT_NE(panel, nullptr);
    // The stray browser ends: not the panel's runtime, so the panel stays.
    SetEvent(stray.release);
    ASSERT_TRUE(waitFor([&] { return stray.ended(); }, patience));
    EXPECT_TRUE(neverDuring([&] { return !IsWindow(panel); }, 3s)) << "the panel stays: " << allCalls();
    EXPECT_FALSE(fs::exists(browserRecord())) << "nothing went to the browser";

    // Its own browser ending still counts.
    ASSERT_TRUE(tellView(panel, "panne"));
    EXPECT_TRUE(waitFor([] { return fs::exists(browserRecord()) && !browserAddress().empty(); }, patience))
        << allCalls();
}

struct failureCase {
    const char* name;
    const char* mode;     // asked of the stand-in before the start
    bool processFails;    // the runtime's process dies once the page shows
    std::chrono::seconds limit;
    bool controllerMade;  // the view existed, so it was closed
};

class PanelWebViewFailure : public PanelWebView, public ::testing::WithParamInterface<failureCase> {};

TEST_P(PanelWebViewFailure, FallsBackToTheBrowser) {
    const failureCase& c = GetParam();
    setMode(c.mode);
    start();
    if (c.processFails) {
        HWND panel = waitForPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(tellView(panel, "panne"));
    }
    expectBrowserFallback(c.limit);
    if (!panelUrl().empty()) {
        EXPECT_EQ(browserAddress(), panelUrl());
    }
    EXPECT_EQ(countCalls("ICoreWebView2Controller[24] Close"), c.controllerMade ? 1u : 0u) << allCalls();
    EXPECT_FALSE(faultsRecorded()) << allCalls();
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, PanelWebViewFailure,
    ::testing::Values(failureCase{"CreationRefused", "creation-refusee", false, 20s, false},
                      failureCase{"EnvironmentFails", "environnement-en-echec", false, 20s, false},
                      failureCase{"ScriptRefused", "script-refuse", false, 20s, true},
                      failureCase{"NoAnswerWithinTheLimit", "sans-reponse", false, 40s, false},
                      failureCase{"ProcessFails", "", true, 20s, true}),
    [](const ::testing::TestParamInfo<failureCase>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    // Started as the default browser: keep the address for the test.
    if (argc == 3 && std::string(argv[1]) == "--navigateur") {
        std::ofstream(browserRecord()) << argv[2] << "\n";
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
