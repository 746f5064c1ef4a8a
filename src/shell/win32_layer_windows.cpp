/*
 * Bridges the program's UTF-8 strings to the UTF-16 Windows API and wraps common window chores:
 * the message loop, DPI queries, bringing a window forward, monitors, class registration and
 * title-bar styling. Newer system functions are looked up at run time through systemFunction, and
 * each caller falls back when the lookup gives null.
 */
#include "shell/win32_layer_windows.hpp"

#include <shellapi.h>

#include "base/text.hpp"

namespace kalmeo::win32 {

// Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows.
std::wstring wide(std::string_view utf8) {
    std::u16string s = toUtf16(utf8);
    return std::wstring(s.begin(), s.end());
}

std::string narrow(std::wstring_view utf16) {
    return fromUtf16(std::u16string(utf16.begin(), utf16.end()));
}

// units must be at least 1. Example: units 4 and a 5-unit string whose third unit starts a
// surrogate pair gives n = 3, then 2, so two units and a terminator are written.
void copyUTF16(wchar_t* field, std::size_t units, std::string_view s) {
    std::wstring w = wide(s);
    std::size_t n = std::min(w.size(), units - 1);
    // Never leave half of a surrogate pair at the cut.
    if (n > 0 && n < w.size() && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
    std::copy(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), field);
    field[n] = 0;
}

// Returns the PostQuitMessage code carried in wParam when WM_QUIT arrives, or 1 when GetMessageW
// fails.
int messageLoop() {
    MSG msg;
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got < 0) return 1;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Tries the newer per-process call first and uses the older one only when it is missing or fails.
void enableDPIAwareness() {
    using setContext = BOOL(WINAPI*)(HANDLE);
    using setAware = BOOL(WINAPI*)();
    if (auto f = systemFunction<setContext>(L"user32.dll", "SetProcessDpiAwarenessContext"))
        if (f(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
    if (auto f = systemFunction<setAware>(L"user32.dll", "SetProcessDPIAware")) f();
}

// The function is looked up once. A missing function or a result of 0 gives 96, the base DPI.
float windowDPI(HWND w) {
    using getDpi = UINT(WINAPI*)(HWND);
    static auto f = systemFunction<getDpi>(L"user32.dll", "GetDpiForWindow");
    UINT dpi = f ? f(w) : 0;
    return dpi ? static_cast<float>(dpi) : 96.0f;
}

float systemDPI() {
    using getDpi = UINT(WINAPI*)();
    static auto f = systemFunction<getDpi>(L"user32.dll", "GetDpiForSystem");
    UINT dpi = f ? f() : 0;
    return dpi ? static_cast<float>(dpi) : 96.0f;
}

// When another thread owns the foreground, its input is attached for the moment so that
// SetForegroundWindow is allowed, then detached again.
void forceForeground(HWND w) {
    HWND fg = GetForegroundWindow();
    if (fg == w) return;
    DWORD fgThread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
    DWORD self = GetCurrentThreadId();
    bool attached = fgThread && fgThread != self && AttachThreadInput(self, fgThread, TRUE);
    BringWindowToTop(w);
    SetForegroundWindow(w);
    if (attached) AttachThreadInput(self, fgThread, FALSE);
}

namespace {
BOOL CALLBACK collectMonitor(HMONITOR, HDC, LPRECT r, LPARAM list) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
    return TRUE;
}
}  // namespace

// When enumeration finds nothing, the primary screen's size at the origin is returned, so the list
// is never empty.
std::vector<RECT> monitors() {
    std::vector<RECT> list;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&list));
    if (list.empty()) list.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    return list;
}

// Registers in this module's instance, with the same icon for the large and small sizes.
void registerClass(const wchar_t* name, WNDPROC proc, HICON icon, UINT style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

// When dwmapi lacks the function, only the icons are set.
void styleWindow(HWND w, HICON small, HICON big) {
    SendMessageW(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    SendMessageW(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    using setAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static auto f = systemFunction<setAttribute>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (!f) return;
    DWORD dark = 1, caption = 0x0013100E;
    f(w, 20, &dark, sizeof dark);
    f(w, 35, &caption, sizeof caption);
}

void messageBox(const std::string& title, const std::string& text) {
    MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void openInBrowser(const std::string& target) {
    ShellExecuteW(nullptr, L"open", wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace kalmeo::win32
