#include "shell/console_windows.hpp"

#include <windows.h>

#include "base/text.hpp"

namespace kalmeo {

void printError(const std::string& utf8) {
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        // A console shows UTF-16 whatever its code page; lines end in CR LF there.
        std::u16string text;
        for (char16_t c : toUtf16(utf8)) {
            if (c == u'\n') text += u'\r';
            text += c;
        }
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        // A file or a pipe gets the bytes as they are.
        WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}

}  // namespace kalmeo
