#pragma once
// What the application needs from the operating system, named in its own terms.
// The Windows backend implements it with the Win32 API; tests use a fake.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/time.hpp"
#include "install/integration.hpp"
#include "panel/panel_window.hpp"
#include "panel/settings_host.hpp"

namespace kalmeo {

struct screenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const screenRect&) const = default;
};

using windowId = std::uintptr_t;  // an opaque window handle; 0 is none

struct menuEntry {
    std::string text;
    int id = 0;
    bool greyed = false;
    bool checked = false;
    bool separator = false;
    bool operator==(const menuEntry&) const = default;
};

// The notification-area icon, its tooltip, balloons and menu.
class trayPort {
public:
    virtual ~trayPort() = default;
    virtual void addTrayIcon() = 0;  // tooltip "Kalmeo"
    virtual void removeTrayIcon() = 0;
    virtual void setTip(const std::string& tip) = 0;
    virtual void notify(const std::string& title, const std::string& text) = 0;
    // Shows the menu at the mouse pointer; gives the chosen id, 0 when dismissed.
    virtual int showMenu(const std::vector<menuEntry>& entries) = 0;
};

// The break's topmost, layered windows, one per monitor, and the keyboard hook.
class overlayPort {
public:
    virtual ~overlayPort() = default;
    virtual std::vector<screenRect> monitors() = 0;
    // A window covering the rectangle, shown with opacity 0; 0 when it could not be made.
    virtual windowId createOverlay(const screenRect& r) = 0;
    virtual void destroyOverlay(windowId w) = 0;
    virtual void setOpacity(windowId w, std::uint8_t alpha) = 0;
    virtual void invalidate(windowId w) = 0;
    virtual void raiseTopmost(windowId w) = 0;
    virtual windowId foregroundWindow() = 0;
    virtual void forceForeground(windowId w) = 0;
    // Gives the focus back to a window from before the break, if it still exists.
    virtual void restoreForeground(windowId w) = 0;
    virtual bool installKeyboardHook() = 0;
    virtual void removeKeyboardHook() = 0;
    virtual void startAnimationTimer() = 0;  // every 16 ms: animate
    virtual void stopAnimationTimer() = 0;
};

// Messages the main window handles; posting them is safe from any thread.
enum appMessage : int {
    msgTrayCallback = 32769,
    msgOpenSettings = 32770,
    msgTestBreak = 32771,
    msgQuit = 32772,
};

class systemPort {
public:
    virtual ~systemPort() = default;
    virtual duration idleTime() = 0;
    // The user seems to be in a call, presenting or in a full-screen program;
    // false when the signals cannot be read.
    virtual bool inMeeting() = 0;
    virtual bool packaged() = 0;  // a store (packaged) application: no own update checks
    virtual void post(appMessage m) = 0;
    // Posts the message after the delay; may be called from any thread.
    virtual void postLater(appMessage m, duration delay) = 0;
    virtual void closeMainWindow() = 0;  // ends the message loop
    // Opens a web address or a "ms-settings:" page with the default handler.
    virtual void openInBrowser(const std::string& target) = 0;
};

// The settings panel: its server and its window, which lives on a thread of its own.
class panelPort {
public:
    virtual ~panelPort() = default;
    // Starts the settings server with the host; gives the panel's address.
    virtual result<std::string> startServer(settingsHost& host) = 0;
    // Shows the page in a new window; the window records its handle in the slot
    // and releases the slot when it is gone.
    virtual void openWindow(const std::string& url, panelSlot& slot) = 0;
    // Brings the open window forward, turned to the fragment when one is given
    // ("#rythme"): the page shows the tab it names.
    virtual void bringForward(windowId w, const std::string& fragment) = 0;
    virtual void closeWindow(windowId w) = 0;  // asks it to close, from any thread
};

// Sounds, played without waiting; a machine without sound output plays nothing.
class soundPort {
public:
    virtual ~soundPort() = default;
    // The WAV bytes must live until the process ends: the sound may still be
    // playing when this returns.
    virtual void play(const std::string& wav) = 0;
};

struct platformPorts {
    trayPort* tray = nullptr;
    overlayPort* overlays = nullptr;
    systemPort* system = nullptr;
    integrationPort* integration = nullptr;
    panelPort* panel = nullptr;
    panelSlot* panelState = &panelHandle();
    soundPort* sound = nullptr;  // none: silence
};

}  // namespace kalmeo
