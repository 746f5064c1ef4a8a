#include "shell/panel_window_windows.hpp"

#include <objbase.h>

#include "panel/webview_windows.hpp"
#include "shell/win32_layer_windows.hpp"

namespace kalmeo {

namespace {

constexpr wchar_t panelClass[] = L"KalmeoPanel";
constexpr wchar_t browserArguments[] =
    L"--overscroll-history-navigation=0 --disable-features=ElasticOverscroll,OverscrollHistoryNavigation";

struct panelWindow {
    webView view;
    int minWidth = 0, minHeight = 0;
    bool failed = false;
};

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
        case WM_DESTROY:
            p->view.close();
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

// The web view's window; false when it could not be shown.
bool showInWindow(const panelRequest& r, const std::filesystem::path& library, panelSlot& slot) {
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    panelPlacement place = placePanel(win32::systemDPI(), work.left, work.top, work.right - work.left,
                                      work.bottom - work.top);
    panelWindow state;
    state.minWidth = place.minWidth;
    state.minHeight = place.minHeight;

    win32::registerClass(panelClass, panelProc, r.smallIcon);
    HWND w = CreateWindowExW(0, panelClass, win32::wide(r.title).c_str(), WS_OVERLAPPEDWINDOW, place.left, place.top,
                             place.width, place.height, nullptr, nullptr, GetModuleHandleW(nullptr), &state);
    if (!w) return false;
    webViewRequest request{library, (r.dataDir / L"WebView2").wstring(), win32::wide(r.url), browserArguments,
                           L"kalmeoFermer"};
    bool started = state.view.start(
        w, request, [w] { PostMessageW(w, WM_CLOSE, 0, 0); },
        [w, &state] {
            state.failed = true;
            DestroyWindow(w);
        });
    if (!started) {
        DestroyWindow(w);
        win32::messageLoop();  // the quit message of the destruction
        return false;
    }
    slot.shown(reinterpret_cast<std::uintptr_t>(w));
    win32::styleWindow(w, r.smallIcon, r.bigIcon);
    SetWindowPos(w, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(w, SW_SHOW);
    win32::forceForeground(w);
    win32::messageLoop();
    return !state.failed;
}

}  // namespace

bool runPanel(const panelRequest& r, panelSlot& slot) {
    SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"FF0E1013");
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", browserArguments);
    bool shown = false;
    std::filesystem::path library = webViewLibrary();
    if (!library.empty()) {
        // The runtime calls back on this thread, which must be a single-threaded apartment.
        HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        shown = showInWindow(r, library, slot);
        if (SUCCEEDED(com)) CoUninitialize();
    }
    if (!shown) win32::openInBrowser(r.url);
    slot.release();
    return shown;
}

}  // namespace kalmeo
