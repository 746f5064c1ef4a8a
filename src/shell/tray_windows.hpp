/*
 * Puts trayPort on one Win32 icon that belongs to a window. The window and icon handles are only
 * held: this class neither creates nor destroys them.
 */
#pragma once
// The notification-area icon through Shell_NotifyIconW.
#include <windows.h>

#include "shell/platform.hpp"

namespace kalmeo {

class win32Tray final : public trayPort {
public:
    win32Tray(HWND owner, HICON icon, HICON balloonIcon) : owner_(owner), icon_(icon), balloonIcon_(balloonIcon) {}
    void addTrayIcon() override;
    void removeTrayIcon() override;
    void setTip(const std::string& tip) override;
    void notify(const std::string& title, const std::string& text) override;
    int showMenu(const std::vector<menuEntry>& entries) override;

private:
    HWND owner_;
    HICON icon_;
    HICON balloonIcon_;
};

}  // namespace kalmeo
