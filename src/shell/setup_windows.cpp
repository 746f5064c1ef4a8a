#include "shell/setup_windows.hpp"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

class setupHost final : public settingsHost {
public:
    explicit setupHost(integrationPort& sys) : sys_(sys) {}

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
    void quitSoon() override {
        std::thread([this] {
            std::this_thread::sleep_for(1500ms);
            if (auto w = panelHandle().window()) PostMessageW(reinterpret_cast<HWND>(w), WM_CLOSE, 0, 0);
            std::lock_guard lock(mu_);
            finished_ = true;
            done_.notify_all();
        }).detach();
    }
    void stopOtherInstance() override { closeRunningInstance(); }

    // Waits until an installation or uninstallation asked to quit, or the time passes.
    void waitUntilFinished(std::chrono::seconds limit) {
        std::unique_lock lock(mu_);
        done_.wait_for(lock, limit, [this] { return finished_; });
        // Let the closing thread finish with this object.
        lock.unlock();
        std::this_thread::sleep_for(100ms);
    }

private:
    integrationPort& sys_;
    std::mutex mu_;
    std::condition_variable done_;
    bool finished_ = false;
};

}  // namespace

void runSetup() {
    win32::enableDPIAwareness();
    if (auto started = startGdiplus(); !started) {
        win32::messageBox("Kalmeo", started.message());
        return;
    }
    // Both live until the process ends: the server's threads use them.
    static win32Integration sys;
    static setupHost host(sys);
    static appInstallSystem system(sys, userLayout(), isPackaged(), win32::openInBrowser);
    auto server = startSettingsServer(host, system);
    if (!server) {
        win32::messageBox("Kalmeo", "Installation impossible : " + server.message());
        return;
    }
    prepareWebViewEnvironment();
    panelHandle().claimed();
    HICON small = makeIcon(GetSystemMetrics(SM_CXSMICON), drawAppIcon);
    HICON big = makeIcon(48, drawAppIcon);
    bool inWindow = runPanel({(*server)->url, setupTitle, small, big, configDir()}, panelHandle());
    unloadWebViewRuntime();
    if (!inWindow) host.waitUntilFinished(std::chrono::duration_cast<std::chrono::seconds>(browserSession));
    // The server is never stopped: the process ends with it.
    (void)server->release();
}

}  // namespace kalmeo
