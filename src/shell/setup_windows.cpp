#include "shell/setup_windows.hpp"

#include <windows.h>

#include <atomic>
#include <chrono>

#include "install/integration_windows.hpp"
#include "panel/settings_server.hpp"
#include "panel/webview_windows.hpp"
#include "render/gdiplus_painter_windows.hpp"
#include "render/icons.hpp"
#include "scheduling/config.hpp"
#include "shell/app_install_system.hpp"
#include "shell/main_window_windows.hpp"
#include "shell/packaged_windows.hpp"
#include "shell/panel_window_windows.hpp"
#include "shell/platform.hpp"
#include "shell/single_instance_windows.hpp"
#include "shell/win32_layer_windows.hpp"

namespace kalmeo {

namespace {

using namespace std::chrono_literals;

// How long the server keeps answering a page that went to the browser, which
// cannot tell this process that it was closed.
constexpr auto browserSession = 1h;
// The hidden window through which a second start asks for the page again, and the
// event set once it exists.
constexpr wchar_t setupClass[] = L"KalmeoSetup";
constexpr wchar_t setupReadyEvent[] = L"Local\\KalmeoSetupReady";
constexpr DWORD setupReadyLimitMs = 10'000;
constexpr UINT_PTR sessionTimer = 1;
constexpr UINT_PTR quitTimer = 2;
// Long enough for the page to show what the installation did before it goes.
constexpr UINT quitDelayMs = 1500;
// Asks the setup window, from any thread, to close the page and itself soon.
constexpr UINT msgQuitSoon = msgQuit + 1;

// What the setup window's procedure needs, kept in the window's user data: where
// the page is, and whether this process shows it in the browser and so runs the
// message loop itself.
struct setupState {
    HWND window = nullptr;
    std::string url;
    std::atomic<bool> browser{false};
    std::atomic<bool> finished{false};
};

LRESULT CALLBACK setupProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* setup = win32::windowState<setupState>(w, msg, lp);
    if (!setup) return DefWindowProcW(w, msg, wp, lp);
    switch (msg) {
        case msgOpenSettings:
            if (auto panel = panelHandle().window()) win32::forceForeground(reinterpret_cast<HWND>(panel));
            else if (setup->browser) win32::openInBrowser(setup->url);
            return 0;
        case msgQuitSoon:
            SetTimer(w, quitTimer, quitDelayMs, nullptr);
            return 0;
        case WM_TIMER:
            if (wp == quitTimer)
                if (auto panel = panelHandle().window()) PostMessageW(reinterpret_cast<HWND>(panel), WM_CLOSE, 0, 0);
            DestroyWindow(w);
            return 0;
        case WM_DESTROY:
            setup->finished = true;
            // Only the browser wait runs its own loop; the panel window ends its own.
            if (setup->browser) PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

class setupHost final : public settingsHost {
public:
    setupHost(integrationPort& sys, const setupState& setup) : sys_(sys), setup_(setup) {}

    std::string statusText() override { return "Kalmeo est déjà lancé sur ce PC"; }
    bool autostartEnabled() override { return sys_.autostartEnabled(); }
    void setAutostart(bool on) override {
        std::filesystem::path exe = sys_.runningExe();
        if (exe.empty() && on) return;
        sys_.setAutostartFor(exe, on);
    }
    void requestTestBreak() override {
        if (HWND main = runningInstance()) PostMessageW(main, msgTestBreak, 0, 0);
    }
    void quitSoon() override { PostMessageW(setup_.window, msgQuitSoon, 0, 0); }
    std::filesystem::path stopOtherInstance() override { return closeRunningInstance(); }

private:
    integrationPort& sys_;
    const setupState& setup_;
};

// Another setup page is open: it shows itself again, and this process ends.
bool handedToOtherSetup() {
    HANDLE m = CreateMutexW(nullptr, FALSE, L"Local\\KalmeoSetupInstance");
    if (!m || GetLastError() != ERROR_ALREADY_EXISTS) return false;  // the handle stays open for this process
    CloseHandle(m);
    // The other may still be starting its server: wait until its window exists.
    if (HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, setupReadyEvent)) {
        WaitForSingleObject(ready, setupReadyLimitMs);
        CloseHandle(ready);
    }
    if (HWND other = FindWindowW(setupClass, nullptr)) PostMessageW(other, msgOpenSettings, 0, 0);
    return true;
}

}  // namespace

void runSetup() {
    if (handedToOtherSetup()) return;
    win32::enableDPIAwareness();
    if (auto started = startGdiplus(); !started) {
        win32::messageBox("Kalmeo", started.message());
        return;
    }
    // They live until the process ends: the server's threads use them.
    static setupState setup;
    static win32Integration sys;
    static setupHost host(sys, setup);
    static appInstallSystem system(sys, userLayout(), isPackaged(), win32::openInBrowser);
    auto server = startSettingsServer(host, system);
    if (!server) {
        win32::messageBox("Kalmeo", "Installation impossible : " + server.message());
        return;
    }
    prepareWebViewEnvironment();
    setup.url = (*server)->url;
    win32::registerClass(setupClass, setupProc, nullptr);
    setup.window = CreateWindowExW(0, setupClass, L"Kalmeo", 0, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), &setup);
    // Open for the life of the process, so that a later start finds it set.
    if (HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, setupReadyEvent)) SetEvent(ready);
    panelHandle().claimed();
    HICON small = makeIcon(GetSystemMetrics(SM_CXSMICON), drawAppIcon);
    HICON big = makeIcon(48, drawAppIcon);
    bool inWindow = runPanel({setup.url, setupTitle, small, big, configDir()}, panelHandle());
    unloadWebViewRuntime();
    if (!inWindow && !setup.finished) {
        setup.browser = true;
        SetTimer(setup.window, sessionTimer, static_cast<UINT>(std::chrono::milliseconds(browserSession).count()),
                 nullptr);
        win32::messageLoop();
    }
    // The server is never stopped: the process ends with it.
    (void)server->release();
}

}  // namespace kalmeo
