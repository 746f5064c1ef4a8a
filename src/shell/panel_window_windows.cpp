#include "shell/panel_window_windows.hpp"

#include <objbase.h>

#include <chrono>
#include <mutex>

#include "install/install_ops.hpp"
#include "panel/webview_windows.hpp"
#include "scheduling/config.hpp"
#include "shell/packaged_windows.hpp"
#include "shell/win32_layer_windows.hpp"

namespace kalmeo {

namespace {

using namespace std::chrono_literals;

constexpr wchar_t panelClass[] = L"KalmeoPanel";
constexpr wchar_t browserArguments[] =
    L"--overscroll-history-navigation=0 --disable-features=ElasticOverscroll,OverscrollHistoryNavigation";

// A runtime that has not shown the page by then never will: the browser takes over.
constexpr UINT_PTR creationTimer = 1;
constexpr UINT creationLimitMs = 20'000;
// How long a closed view's runtime gets to leave its user-data folder.
constexpr auto runtimeExitLimit = 5s;
// How long quitting waits for the panel's thread: its window closes, then its runtime ends.
constexpr auto panelThreadLimit = runtimeExitLimit + 5s;

// Asks the panel's window to show the fragment left in the mailbox.
constexpr UINT showFragmentMessage = WM_APP + 42;

// The fragment asked for by the main thread, taken by the panel's thread.
struct fragmentMailbox {
    std::mutex mu;
    std::wstring fragment;
};
fragmentMailbox& mailbox() {
    static fragmentMailbox m;
    return m;
}

struct panelWindow {
    webView& view;
    int minWidth = 0, minHeight = 0;
    bool failed = false;
};

void setMinimumSize(panelWindow& p, float dpi) {
    panelPlacement place = placePanel(dpi, 0, 0, 0, 0);
    p.minWidth = place.minWidth;
    p.minHeight = place.minHeight;
}

LRESULT CALLBACK panelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* p = reinterpret_cast<panelWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!p) return DefWindowProcW(w, msg, wp, lp);
    switch (msg) {
        case WM_SIZE:
            p->view.fitParent();
            return 0;
        case WM_MOVE:
            p->view.parentMoved();
            return 0;
        case WM_SETFOCUS:
            p->view.focus();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            info->ptMinTrackSize = {p->minWidth, p->minHeight};
            return 0;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another scale: the size the system suggests for it.
            setMinimumSize(*p, static_cast<float>(HIWORD(wp)));
            const auto* r = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(w, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_TIMER:
            if (wp != creationTimer) return 0;
            KillTimer(w, creationTimer);
            if (!p->view.ready()) {
                p->failed = true;
                DestroyWindow(w);
            }
            return 0;
        case showFragmentMessage: {
            std::wstring fragment;
            {
                std::lock_guard lock(mailbox().mu);
                fragment.swap(mailbox().fragment);
            }
            if (!fragment.empty()) p->view.showFragment(fragment);
            return 0;
        }
        case webView::closeRequested:
            DestroyWindow(w);
            return 0;
        case webView::failed:
            p->failed = true;
            DestroyWindow(w);
            return 0;
        case WM_DESTROY:
            p->view.close();
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

// The web view's window; false when it could not show the page.
bool showInWindow(const panelRequest& r, const std::filesystem::path& runtime, panelSlot& slot, webView& view) {
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    float dpi = win32::systemDPI();
    panelPlacement place = placePanel(dpi, work.left, work.top, work.right - work.left, work.bottom - work.top);
    panelWindow state{view};
    setMinimumSize(state, dpi);

    win32::registerClass(panelClass, panelProc, r.smallIcon);
    HWND w = CreateWindowExW(0, panelClass, win32::wide(r.title).c_str(), WS_OVERLAPPEDWINDOW, place.left, place.top,
                             place.width, place.height, nullptr, nullptr, GetModuleHandleW(nullptr), &state);
    if (!w) return false;
    webViewRequest request{runtime, (r.dataDir / L"WebView2").wstring(), win32::wide(r.url), browserArguments,
                           L"kalmeoFermer"};
    if (!view.start(w, request)) {
        DestroyWindow(w);
        win32::messageLoop();  // the quit message of the destruction
        return false;
    }
    SetTimer(w, creationTimer, creationLimitMs, nullptr);
    slot.shown(reinterpret_cast<std::uintptr_t>(w));
    win32::styleWindow(w, r.smallIcon, r.bigIcon);
    SetWindowPos(w, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(w, SW_SHOW);
    win32::forceForeground(w);
    win32::messageLoop();
    return !state.failed;
}

}  // namespace

void prepareWebViewEnvironment() {
    SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"FF0E1013");
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", browserArguments);
}

bool runPanel(const panelRequest& r, panelSlot& slot) {
    std::filesystem::path runtime = webViewRuntime();
    if (runtime.empty()) {
        win32::openInBrowser(r.url);
        slot.release();
        return false;
    }
    // The runtime calls back on this thread, which must be a single-threaded apartment.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool shown = false;
    {
        webView view;
        shown = showInWindow(r, runtime, slot, view);
        if (!shown) win32::openInBrowser(r.url);
        // The window is gone: a new panel may be asked for, and waits for this thread.
        slot.release();
        view.close();
        view.waitForRuntimeExit(runtimeExitLimit);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return shown;
}

win32Panel::win32Panel(integrationPort& sys, HICON small, HICON big)
    : system_(sys, userLayout(), isPackaged(), win32::openInBrowser), small_(small), big_(big) {
    prepareWebViewEnvironment();
}

win32Panel::~win32Panel() {
    if (thread_.joinable()) {
        auto end = std::chrono::steady_clock::now() + panelThreadLimit;
        std::uintptr_t asked = 0;
        std::unique_lock lock(ending_->mu);
        while (!ending_->ended && std::chrono::steady_clock::now() < end) {
            // A window still being created when quitting began is closed once it exists.
            if (std::uintptr_t w = slot_ ? slot_->window() : 0; w && w != asked) {
                PostMessageW(reinterpret_cast<HWND>(w), WM_CLOSE, 0, 0);
                asked = w;
            }
            ending_->cv.wait_for(lock, 100ms);
        }
        bool ended = ending_->ended;
        lock.unlock();
        if (!ended) {
            // Stuck in the runtime: the process ends around it, and its library stays.
            thread_.detach();
            return;
        }
        thread_.join();
    }
    unloadWebViewRuntime();
}

result<std::string> win32Panel::startServer(settingsHost& host) {
    auto started = startSettingsServer(host, system_);
    if (!started) return error{started.message()};
    server_ = std::move(*started);
    return server_->url;
}

void win32Panel::openWindow(const std::string& url, panelSlot& slot) {
    slot_ = &slot;
    ending_ = std::make_shared<ending>();
    // The previous panel's thread may still wait for its runtime to leave the
    // user-data folder: the new one waits for it, not this thread.
    thread_ = std::thread([url, &slot, small = small_, big = big_, done = ending_,
                           previous = std::move(thread_)]() mutable {
        if (previous.joinable()) previous.join();
        runPanel({url, panelTitle, small, big, configDir()}, slot);
        std::lock_guard lock(done->mu);
        done->ended = true;
        done->cv.notify_all();
    });
}

void win32Panel::bringForward(windowId w, const std::string& fragment) {
    HWND window = reinterpret_cast<HWND>(w);
    win32::forceForeground(window);
    if (fragment.empty()) return;
    {
        std::lock_guard lock(mailbox().mu);
        mailbox().fragment = win32::wide(fragment);
    }
    PostMessageW(window, showFragmentMessage, 0, 0);
}

void win32Panel::closeWindow(windowId w) { PostMessageW(reinterpret_cast<HWND>(w), WM_CLOSE, 0, 0); }

}  // namespace kalmeo
