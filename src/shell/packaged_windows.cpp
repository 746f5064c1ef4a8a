/*
 * Tells whether the process has a package identity, asking the system once through a function
 * looked up at run time.
 */
#include "shell/packaged_windows.hpp"

#include "shell/win32_layer_windows.hpp"

namespace kalmeo {

bool isPackaged() {
    static const bool packaged = [] {
        using getName = LONG(WINAPI*)(UINT32*, PWSTR);
        auto f = win32::systemFunction<getName>(L"kernel32.dll", "GetCurrentPackageFullName");
        if (!f) return false;
        UINT32 length = 0;
        LONG r = f(&length, nullptr);
        // With no buffer, a package name gives ERROR_INSUFFICIENT_BUFFER; any other failure means
        // unpackaged.
        return r == ERROR_INSUFFICIENT_BUFFER || r == 0;
    }();
    return packaged;
}

}  // namespace kalmeo
