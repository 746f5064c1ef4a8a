#pragma once
// The thin layer through which the program reaches the Windows API.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kalmeo::win32 {

// A system function looked up by name at first use; null when this Windows lacks it.
template <class F>
F systemFunction(const wchar_t* library, const char* name) {
    HMODULE module = GetModuleHandleW(library);
    if (!module) module = LoadLibraryW(library);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// Writes s into a fixed UTF-16 field, cut to the field's size minus one and terminated.
void copyUTF16(wchar_t* field, std::size_t units, std::string_view s);

// The object a window was created with (the last argument of CreateWindowExW),
// kept in the window's user data from its first creation message on; null before
// it, and for a window created without one.
template <class T>
T* windowState(HWND w, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        const auto* created = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

int messageLoop();
void enableDPIAwareness();
float windowDPI(HWND w);
float systemDPI();
void forceForeground(HWND w);
std::vector<RECT> monitors();
void registerClass(const wchar_t* name, WNDPROC proc, HICON icon, UINT style = 0);
// The panel's icons and its dark title bar in the page's background colour.
void styleWindow(HWND w, HICON small, HICON big);
void messageBox(const std::string& title, const std::string& text);
void openInBrowser(const std::string& target);

}  // namespace kalmeo::win32
