/*
 * Shows the program's notification-area icon and changes it through Shell_NotifyIconW. Each call
 * builds a fresh NOTIFYICONDATAW with the same owner window and id, so adding, modifying and
 * deleting all reach the one icon. Clicks on the icon arrive at the owner window as
 * msgTrayCallback. The popup menu is built for each call and destroyed once the choice is made.
 */
#include "shell/tray_windows.hpp"

#include <shellapi.h>

#include "shell/win32_layer_windows.hpp"

namespace kalmeo {

namespace {
constexpr UINT trayIconId = 1;

// Only the size, window and id are set and every other field stays zero; each caller adds the
// flags for the fields it fills.
NOTIFYICONDATAW iconData(HWND owner) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = owner;
    nid.uID = trayIconId;
    return nid;
}
}  // namespace

void win32Tray::addTrayIcon() {
    NOTIFYICONDATAW nid = iconData(owner_);
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = msgTrayCallback;
    nid.hIcon = icon_;
    win32::copyUTF16(nid.szTip, std::size(nid.szTip), "Kalmeo");
    Shell_NotifyIconW(NIM_ADD, &nid);
}

void win32Tray::removeTrayIcon() {
    NOTIFYICONDATAW nid = iconData(owner_);
    Shell_NotifyIconW(NIM_DELETE, &nid);
}

// Only NIF_TIP is set, so the icon and the callback message stay as they are; a long tip is cut to
// the field's size.
void win32Tray::setTip(const std::string& tip) {
    NOTIFYICONDATAW nid = iconData(owner_);
    nid.uFlags = NIF_TIP;
    win32::copyUTF16(nid.szTip, std::size(nid.szTip), tip);
    Shell_NotifyIconW(NIM_MODIFY, &nid);
}

// NIIF_USER shows balloonIcon_ in the balloon. This modifies an existing icon, so addTrayIcon must
// come first.
void win32Tray::notify(const std::string& title, const std::string& text) {
    NOTIFYICONDATAW nid = iconData(owner_);
    nid.uFlags = NIF_INFO;
    nid.dwInfoFlags = NIIF_USER;
    nid.hBalloonIcon = balloonIcon_;
    win32::copyUTF16(nid.szInfoTitle, std::size(nid.szInfoTitle), title);
    win32::copyUTF16(nid.szInfo, std::size(nid.szInfo), text);
    Shell_NotifyIconW(NIM_MODIFY, &nid);
}

int win32Tray::showMenu(const std::vector<menuEntry>& entries) {
    HMENU menu = CreatePopupMenu();
    for (const auto& e : entries) {
        if (e.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING | (e.greyed ? MF_GRAYED : 0) | (e.checked ? MF_CHECKED : 0);
        AppendMenuW(menu, flags, static_cast<UINT_PTR>(e.id), win32::wide(e.text).c_str());
    }
    POINT pt{};
    GetCursorPos(&pt);
    // Without this the menu stays open when the user clicks elsewhere; the WM_NULL posted
    // afterwards keeps the next menu working.
    SetForegroundWindow(owner_);
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, and gives 0 when the menu
    // is dismissed.
    int chosen = static_cast<int>(
        TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, pt.x, pt.y, 0, owner_, nullptr));
    PostMessageW(owner_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return chosen;
}

}  // namespace kalmeo
