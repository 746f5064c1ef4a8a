#pragma once
// The settings panel's window: the page in a web view of its own, or in the
// default browser when no WebView2 runtime can show it.
#include <windows.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "panel/panel_window.hpp"
#include "panel/settings_server.hpp"
#include "shell/app_install_system.hpp"
#include "shell/platform.hpp"

namespace kalmeo {

struct panelRequest {
    std::string url;
    std::string title;
    HICON smallIcon = nullptr, bigIcon = nullptr;
    std::filesystem::path dataDir;  // the web view's data goes into its "WebView2" folder
};

// Sets the environment variables that the web view's runtime reads. Process-wide:
// called on the main thread before any panel thread exists.
void prepareWebViewEnvironment();

// Runs on the calling thread until the window is gone and the runtime has left
// its user-data folder; the window's handle is kept in the slot meanwhile, and
// the slot is released as soon as the window is gone. Gives false when the page
// went to the default browser instead.
bool runPanel(const panelRequest& request, panelSlot& slot);

// The settings server, started once, and the panel window on a thread of its
// own, which quitting closes and waits for.
class win32Panel final : public panelPort {
public:
    win32Panel(integrationPort& sys, HICON small, HICON big);
    // Closes the window and waits for its thread, within a time limit.
    ~win32Panel() override;

    result<std::string> startServer(settingsHost& host) override;
    void openWindow(const std::string& url, panelSlot& slot) override;
    void bringForward(windowId w, const std::string& fragment) override;
    void closeWindow(windowId w) override;

private:
    struct ending {
        std::mutex mu;
        std::condition_variable cv;
        bool ended = false;
    };

    appInstallSystem system_;
    HICON small_, big_;
    std::unique_ptr<settingsServer> server_;
    std::thread thread_;
    std::shared_ptr<ending> ending_;
    panelSlot* slot_ = nullptr;
};

}  // namespace kalmeo
