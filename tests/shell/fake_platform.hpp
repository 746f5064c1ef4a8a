/*
 * Stands in for the platform in tests by playing all five port roles at once. Tests preset the
 * public knobs, such as screens, failOverlays, idle, meeting, menuChoice, serverError and
 * isPackaged. They then drive the application and read back the recorded calls: windows, notes,
 * posts, opened panels and played sounds. ports() bundles the object with its fake integration and
 * panel slot. Panel windows open at once, and a test calls windowClosed() itself to finish a
 * close.
 */
#pragma once
// A platform that records what the application asks of it.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/chime.hpp"
#include "install/fake_integration.hpp"
#include "shell/platform.hpp"

namespace kalmeo::testing {

struct fakePlatform final : trayPort, overlayPort, systemPort, panelPort, soundPort {
    static constexpr windowId mainWindow = 1;
    // tray
    bool iconShown = false;
    std::string tip;
    std::vector<std::pair<std::string, std::string>> notes;
    std::vector<menuEntry> lastMenu;
    int menuChoice = 0;
    // overlays
    std::vector<screenRect> screens{{0, 0, 1920, 1080}};
    int failOverlays = 0;  // how many of the next creations fail
    // Overlay ids count up from 100, one per successful creation. A failed creation returns 0 and
    // uses up no id.
    windowId nextWindow = 100;
    std::map<windowId, screenRect> windows;
    std::map<windowId, int> alpha;
    std::map<windowId, int> invalidations;
    // The foreground starts at 7, an id that is neither the main window nor any overlay, so tests
    // can tell a restore from a forced focus.
    windowId foreground = 7;
    std::vector<windowId> restored;
    bool hooked = false;
    bool timer = false;
    int raised = 0;
    // system
    duration idle{0};
    bool meeting = false;
    int meetingAsks = 0;
    std::vector<appMessage> posted;
    std::vector<std::pair<appMessage, duration>> postedLater;
    std::vector<std::string> browsed;
    bool isPackaged = false;
    bool closed = false;
    // installation
    fakeIntegration integration;
    // panel
    panelSlot slot;
    int serverStarts = 0;
    std::string serverError;
    std::vector<std::string> panelsOpened;
    std::vector<windowId> broughtForward, closeRequests;
    std::vector<std::string> forwardFragments;  // as bringForward received them

    // sound: what was played, by name ("fin", "debut"; "?" for other bytes)
    std::vector<std::string> played;

    // Hands out this object in each of its five roles, together with the fake integration and the
    // panel slot.
    platformPorts ports() { return {this, this, this, &integration, this, &slot, this}; }

    // Names a sound by comparing addresses with the buffers chimeWav returns, so only those exact
    // objects match. A copy with identical bytes is recorded as "?".
    void play(const std::string& wav) override {
        played.push_back(&wav == &chimeWav(chime::breakEnd)     ? "fin"
                         : &wav == &chimeWav(chime::breakStart) ? "debut"
                                                                : "?");
    }

    // Uses the comma operator: showing the icon also resets the tip to "Kalmeo".
    void addTrayIcon() override { iconShown = true, tip = "Kalmeo"; }
    void removeTrayIcon() override { iconShown = false; }
    void setTip(const std::string& t) override { tip = t; }
    void notify(const std::string& title, const std::string& text) override { notes.emplace_back(title, text); }
    // Records the entries and returns the preset choice. The default 0 means no entry was picked.
    int showMenu(const std::vector<menuEntry>& entries) override {
        lastMenu = entries;
        foreground = mainWindow;  // the menu needs its owner in the foreground
        return menuChoice;
    }

    std::vector<screenRect> monitors() override { return screens; }
    // While failOverlays is positive, each creation fails with id 0 and lowers the count. A window
    // that is created starts fully transparent.
    windowId createOverlay(const screenRect& r) override {
        if (failOverlays > 0) {
            --failOverlays;
            return 0;
        }
        windowId w = nextWindow++;
        windows[w] = r;
        alpha[w] = 0;
        return w;
    }
    // Only the window is dropped. Its alpha and invalidation counts stay readable after
    // destruction.
    void destroyOverlay(windowId w) override { windows.erase(w); }
    void setOpacity(windowId w, std::uint8_t a) override { alpha[w] = a; }
    void invalidate(windowId w) override { ++invalidations[w]; }
    void raiseTopmost(windowId) override { ++raised; }
    windowId foregroundWindow() override { return foreground; }
    void forceForeground(windowId w) override { foreground = w; }
    void restoreForeground(windowId w) override {
        restored.push_back(w);
        foreground = w;
    }
    // The hook never fails here.
    bool installKeyboardHook() override { return hooked = true; }
    void removeKeyboardHook() override { hooked = false; }
    void startAnimationTimer() override { timer = true; }
    void stopAnimationTimer() override { timer = false; }

    duration idleTime() override { return idle; }
    // Counts every query so tests can check how often the meeting state is consulted.
    bool inMeeting() override {
        ++meetingAsks;
        return meeting;
    }
    bool packaged() override { return isPackaged; }
    void post(appMessage m) override { posted.push_back(m); }
    void postLater(appMessage m, duration d) override { postedLater.emplace_back(m, d); }
    void openInBrowser(const std::string& target) override { browsed.push_back(target); }
    // Closing the main window also takes the tray icon away.
    void closeMainWindow() override {
        closed = true;
        iconShown = false;
    }

    // A non-empty serverError makes every start fail with that message. Otherwise the same fixed
    // URL comes back each time.
    result<std::string> startServer(settingsHost&) override {
        ++serverStarts;
        if (!serverError.empty()) return error{serverError};
        return std::string("http://127.0.0.1:4321/jeton/");
    }
    // The window shows at once; windowClosed() plays its closing.
    void openWindow(const std::string& url, panelSlot& s) override {
        // Reports the window as shown before returning, always with the same panelWindow id.
        panelsOpened.push_back(url);
        s.shown(panelWindow);
    }
    void bringForward(windowId w, const std::string& fragment) override {
        broughtForward.push_back(w);
        forwardFragments.push_back(fragment);
    }
    void closeWindow(windowId w) override { closeRequests.push_back(w); }
    // Not part of any port: a test calls it to simulate the user closing the panel, which frees
    // the slot.
    void windowClosed() { slot.release(); }
    static constexpr windowId panelWindow = 4242;
};

}  // namespace kalmeo::testing
