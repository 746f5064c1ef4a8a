#include "shell/main_window_windows.hpp"

#include <windows.h>

#include <memory>

#include "render/gdiplus_painter_windows.hpp"
#include "render/icons.hpp"
#include "shell/app.hpp"
#include "shell/overlays_windows.hpp"
#include "shell/packaged_windows.hpp"
#include "shell/tray_windows.hpp"
#include "shell/win32_layer_windows.hpp"

namespace kalmeo {

namespace {

constexpr UINT_PTR tickTimer = 1;

class win32System final : public systemPort {
public:
    HWND main = nullptr;
    duration idleTime() override { return idleDuration(); }
    bool packaged() override { return isPackaged(); }
    void post(appMessage m) override { PostMessageW(main, static_cast<UINT>(m), 0, 0); }
    void closeMainWindow() override { DestroyWindow(main); }
};

// The window procedures reach the application through these.
struct trayApplication {
    win32System system;
    std::unique_ptr<win32Tray> tray;
    std::unique_ptr<win32Overlays> overlays;
    std::unique_ptr<App> app;
    UINT taskbarCreated = 0;
};
trayApplication* running = nullptr;

LRESULT CALLBACK mainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (!running || !running->app) return DefWindowProcW(w, msg, wp, lp);
    App& app = *running->app;
    switch (msg) {
        case WM_DESTROY:
            running->tray->removeTrayIcon();
            PostQuitMessage(0);
            return 0;
        case WM_TIMER:
            if (wp == tickTimer) app.tick();
            if (wp == animationTimer) app.animate();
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
            if (msg == running->taskbarCreated && running->taskbarCreated != 0) {
                running->tray->addTrayIcon();
                return 0;
            }
            return DefWindowProcW(w, msg, wp, lp);
    }
}

}  // namespace

int runTrayApp(bool demonstration, bool greet) {
    trayApplication t;
    running = &t;
    int small = GetSystemMetrics(SM_CXSMICON);
    HICON icon = makeIcon(small, drawIcon);
    HICON appIconBig = makeIcon(48, drawAppIcon);

    win32::registerClass(mainWindowClass, mainProc, icon);
    win32::registerClass(overlayClass, win32Overlays::windowProc, nullptr);
    HWND main = CreateWindowExW(0, mainWindowClass, L"Kalmeo", 0, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    t.system.main = main;
    t.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    t.tray = std::make_unique<win32Tray>(main, icon, appIconBig);
    t.overlays = std::make_unique<win32Overlays>(
        main, [&t](painter& p, float w, float h, float scale) { return t.app->paint(p, w, h, scale); },
        [&t](bool down, int key) { return t.app->onKey(down, key); });
    t.app = std::make_unique<App>(platformPorts{t.tray.get(), t.overlays.get(), &t.system}, configDir(), &updates());
    t.app->start(demonstration, greet);
    SetTimer(main, tickTimer, 1000, nullptr);
    int status = win32::messageLoop();
    running = nullptr;
    return status;
}

}  // namespace kalmeo
