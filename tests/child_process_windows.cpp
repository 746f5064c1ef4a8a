/*
 * Windows side of the child-test helpers. The parent finds its own executable path and starts it
 * through CreateProcessW with a gtest filter. The argument passes in an inherited environment
 * variable. The process handle is returned as the child value, and waitChild waits on it, reads
 * the exit code and closes it.
 */
#include <windows.h>

#include "base/text.hpp"
#include "child_process.hpp"

namespace kalmeo::testing {

namespace {
constexpr const wchar_t* argumentVariable = L"KALMEO_TEST_ARGUMENT";

// Widens UTF-8 by copying UTF-16 code units into wchar_t, which is UTF-16 on Windows.
std::wstring wide(const std::string& s) {
    std::u16string u = toUtf16(s);
    return std::wstring(u.begin(), u.end());
}
}  // namespace

std::intptr_t startChildTest(const std::string& testName, const std::string& argument) {
    wchar_t self[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    // Zero is a failure, and a length that fills the buffer means the path may be truncated.
    if (n == 0 || n >= std::size(self)) return -1;
    // Quotes keep a path with spaces as one argument; CreateProcessW may write into the command
    // line, hence command.data() on a mutable string.
    std::wstring command = L"\"" + std::wstring(self, n) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           wide(testName);
    SetEnvironmentVariableW(argumentVariable, wide(argument).c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    // Passing null removes the variable from the parent once the child has taken its copy.
    SetEnvironmentVariableW(argumentVariable, nullptr);
    if (!started) return -1;
    // Only the process handle is needed, so the thread handle is closed at once.
    CloseHandle(pi.hThread);
    // The handle travels as an intptr_t, and -1 marks failure, which is what waitChild checks for.
    return reinterpret_cast<std::intptr_t>(pi.hProcess);
}

int waitChild(std::intptr_t child) {
    if (child == -1) return -1;
    HANDLE h = reinterpret_cast<HANDLE>(child);
    DWORD code = 0;
    bool ok = WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(h, &code);
    CloseHandle(h);
    return ok ? static_cast<int>(code) : -1;
}

std::optional<std::string> childArgument() {
    // 32767 characters is the largest environment value Windows allows; a zero return, which also
    // covers an empty value, gives nullopt.
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(argumentVariable, buf, static_cast<DWORD>(std::size(buf)));
    if (n == 0 || n >= std::size(buf)) return std::nullopt;
    return fromUtf16(std::u16string(buf, buf + n));
}

}  // namespace kalmeo::testing
