#include "shell/main_window_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "render/gdiplus_painter_windows.hpp"
#include "install/integration_windows.hpp"
#include "render/icons.hpp"
#include "scheduling/meeting_windows.hpp"
#include "shell/app.hpp"
#include "shell/overlays_windows.hpp"
#include "shell/packaged_windows.hpp"
#include "shell/panel_window_windows.hpp"
#include "shell/sound_windows.hpp"
#include "shell/tray_windows.hpp"
#include "shell/win32_layer_windows.hpp"

namespace kalmeo {

namespace {

constexpr UINT_PTR tickTimer = 1;
// Asks the main window to send an application message (wParam) after a delay in
// milliseconds (lParam): a timer must be set by the thread that owns its window,
// and the request may come from a server thread.
constexpr UINT msgLater = msgQuit + 1;

bool isAppMessage(WPARAM m) { return m >= msgTrayCallback && m <= msgQuit; }

class win32System final : public systemPort {
public:
    HWND main = nullptr;
    duration idleTime() override { return idleDuration(); }
    bool inMeeting() override { return kalmeo::inMeeting(); }
    bool packaged() override { return isPackaged(); }
    void post(appMessage m) override { PostMessageW(main, static_cast<UINT>(m), 0, 0); }
    void postLater(appMessage m, duration delay) override {
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
        PostMessageW(main, msgLater, static_cast<WPARAM>(m), static_cast<LPARAM>(std::clamp<long long>(ms, 1, 0x7fffffff)));
    }
    void closeMainWindow() override { DestroyWindow(main); }
    void openInBrowser(const std::string& target) override { win32::openInBrowser(target); }
};

// Everything the application is made of, reached by the main window's procedure
// through the window's user data.
struct trayApplication {
    win32System system;
    win32Integration integration;
    win32Sound sound;
    std::unique_ptr<win32Tray> tray;
    std::unique_ptr<win32Overlays> overlays;
    std::unique_ptr<App> app;
    // Destroyed first: the server's threads call the application, and the panel's
    // thread is waited for there.
    std::unique_ptr<win32Panel> panel;
    UINT taskbarCreated = 0;
};

LRESULT CALLBACK mainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* t = win32::windowState<trayApplication>(w, msg, lp);
    if (!t || !t->app) return DefWindowProcW(w, msg, wp, lp);
    App& app = *t->app;
    switch (msg) {
        case WM_DESTROY:
            t->tray->removeTrayIcon();
            PostQuitMessage(0);
            return 0;
        case WM_TIMER:
            if (wp == tickTimer) app.tick();
            if (wp == animationTimer) app.animate();
            if (isAppMessage(wp)) {
                // A delayed message, sent once.
                KillTimer(w, wp);
                app.onMessage(static_cast<int>(wp));
            }
            return 0;
        case msgLater:
            // Each message has a timer of its own, named by its number.
            if (isAppMessage(wp)) SetTimer(w, wp, static_cast<UINT>(lp), nullptr);
            return 0;
        case WM_POWERBROADCAST:
            if (wp == PBT_APMRESUMEAUTOMATIC || wp == PBT_APMRESUMESUSPEND) app.onResume();
            return 1;
        case msgTrayCallback:
            app.onMessage(msgTrayCallback, static_cast<int>(LOWORD(lp)));
            return 0;
        case msgOpenSettings:
        case msgTestBreak:
        case msgQuit:
            app.onMessage(static_cast<int>(msg));
            return 0;
        default:
            if (msg == t->taskbarCreated && t->taskbarCreated != 0) {
                app.onTaskbarCreated();
                return 0;
            }
            return DefWindowProcW(w, msg, wp, lp);
    }
}

}  // namespace

int runTrayApp(bool demonstration, bool greet, bool justInstalled) {
    trayApplication t;
    int small = GetSystemMetrics(SM_CXSMICON);
    HICON icon = makeIcon(small, drawIcon);
    HICON appIcon = makeIcon(small, drawAppIcon);
    HICON appIconBig = makeIcon(48, drawAppIcon);

    win32::registerClass(mainWindowClass, mainProc, icon);
    // Each overlay owns its device context, so the context and the window's pixel
    // surface go away with the window instead of lingering in a shared cache.
    win32::registerClass(overlayClass, win32Overlays::windowProc, nullptr, CS_OWNDC);
    HWND main = CreateWindowExW(0, mainWindowClass, L"Kalmeo", 0, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), &t);
    t.system.main = main;
    t.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    t.tray = std::make_unique<win32Tray>(main, icon, appIconBig);
    t.overlays = std::make_unique<win32Overlays>(
        main, [&t](painter& p, float w, float h, float scale) { return t.app->paint(p, w, h, scale); },
        [&t](bool down, int key) { return t.app->onKey(down, key); });
    t.panel = std::make_unique<win32Panel>(t.integration, appIcon, appIconBig);
    t.app = std::make_unique<App>(
        platformPorts{t.tray.get(), t.overlays.get(), &t.system, &t.integration, t.panel.get(), &panelHandle(),
                      &t.sound},
        configDir(), &updates());
    t.app->start(demonstration, greet, justInstalled);
    SetTimer(main, tickTimer, 1000, nullptr);
    int status = win32::messageLoop();
    // Should the loop have failed with the window still there, it must not reach
    // what is about to go.
    if (IsWindow(main)) SetWindowLongPtrW(main, GWLP_USERDATA, 0);
    return status;
}

}  // namespace kalmeo
