#pragma once
// The settings panel's window: the page in a web view of its own, or in the
// default browser when no WebView2 runtime can show it.
#include <windows.h>

#include <filesystem>
#include <string>

#include "panel/panel_window.hpp"

namespace kalmeo {

struct panelRequest {
    std::string url;
    std::string title;
    HICON smallIcon = nullptr, bigIcon = nullptr;
    std::filesystem::path dataDir;  // the web view's data goes into its "WebView2" folder
};

// Runs on the calling thread until the window is gone; the window's handle is
// kept in the slot meanwhile, and the slot is released at the end. Gives false
// when the page went to the default browser instead.
bool runPanel(const panelRequest& request, panelSlot& slot);

}  // namespace kalmeo
