/*
 * Carries out the system steps of installing and uninstalling on Windows. It writes per-user
 * registry values under the Run and Uninstall keys, builds shell links through COM method
 * positions, looks up known folders, and starts or awaits processes by id. Text crosses from UTF-8
 * to wide strings through wide(), and a failed shortcut becomes one French message carrying the
 * HRESULT. Each call opens and closes its own key, COM scope or handles, so no state is kept
 * between calls.
 */
#include "install/integration_windows.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "base/com_windows.hpp"
#include "base/files.hpp"
#include "base/text.hpp"
#include "install/install_ops.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

namespace {

constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t uninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kalmeo";
constexpr wchar_t valueName[] = L"Kalmeo";
constexpr char shortcutError[] = "création de raccourci impossible";

// Method positions in the shell link's and persist-file's tables.
enum : unsigned {
    linkQueryInterface = 0,
    linkRelease = 2,
    linkSetDescription = 7,
    linkSetWorkingDirectory = 9,
    linkSetIconLocation = 17,
    linkSetPath = 20,
    persistRelease = 2,
    persistSave = 6,
};

const CLSID shellLinkClass = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID shellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID persistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID programsFolder = {0xA77F5D77, 0x2E2B, 0x44C3, {0xA6, 0xA2, 0xAB, 0xA6, 0x01, 0x05, 0x4A, 0x51}};
const GUID desktopFolder = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};

std::wstring wide(std::string_view utf8) {
    std::u16string s = toUtf16(utf8);
    return std::wstring(s.begin(), s.end());
}

// %lx prints the code in lower-case hex without leading zeros, so the message is the fixed phrase,
// " (0x", those digits and ")".
error wrapped(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "%lx", static_cast<unsigned long>(hr));
    return error{std::string(shortcutError) + " (0x" + code + ")"};
}

// An empty path comes back when the folder cannot be found, which the shortcut getters turn into a
// bare "Kalmeo.lnk" that createShortcut then refuses.
fs::path knownFolder(const GUID& id) {
    PWSTR folder = nullptr;
    fs::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder)) && folder) out = fs::path(std::wstring(folder, wcsnlen(folder, 32767)));
    CoTaskMemFree(folder);
    return out;
}

}  // namespace

std::wstring autostartCommand(const fs::path& exe) { return L"\"" + exe.wstring() + L"\" -demarrage"; }

fs::path win32Integration::runningExe() {
    std::wstring buf(MAX_PATH, L'\0');
    // A result equal to the buffer size means the path was cut short, so the buffer doubles: 260,
    // 520, … 16640, 33280. Once it has reached 32768 characters, a still truncated result gives an
    // empty path.
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return fs::path(buf.substr(0, n));
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

fs::path win32Integration::startMenuShortcut() { return knownFolder(programsFolder) / L"Kalmeo.lnk"; }
fs::path win32Integration::desktopShortcut() { return knownFolder(desktopFolder) / L"Kalmeo.lnk"; }

result<void> win32Integration::createShortcut(const fs::path& link, const fs::path& target, const fs::path& icon) {
    // A bare file name means the folder could not be found.
    if (link.empty() || link.parent_path().empty() || link.parent_path() == ".") return error{shortcutError};
    comScope com(COINIT_APARTMENTTHREADED);  // for the life of one shortcut
    void* shellLink = nullptr;
    HRESULT hr = CoCreateInstance(shellLinkClass, nullptr, CLSCTX_INPROC_SERVER, shellLinkW, &shellLink);
    if (FAILED(hr) || !shellLink) return wrapped(hr);
    std::wstring targetText = target.wstring(), folder = target.parent_path().wstring(), iconText = icon.wstring();
    comCall(shellLink, linkSetPath, targetText.c_str());
    comCall(shellLink, linkSetWorkingDirectory, folder.c_str());
    comCall(shellLink, linkSetDescription, L"Des pauses régulières");
    comCall(shellLink, linkSetIconLocation, iconText.c_str(), 0);
    void* persist = nullptr;
    // The save goes through a second interface queried from the link; when that query fails only
    // the link is released, as no persist pointer was obtained.
    hr = comCall(shellLink, linkQueryInterface, &persistFile, &persist);
    if (FAILED(hr) || !persist) {
        comCall(shellLink, linkRelease);
        return wrapped(hr);
    }
    std::wstring linkText = link.wstring();
    // Both interfaces are released before the save's result is examined, so no reference outlives
    // the call.
    hr = comCall(persist, persistSave, linkText.c_str(), TRUE);
    comCall(persist, persistRelease);
    comCall(shellLink, linkRelease);
    if (FAILED(hr)) return wrapped(hr);
    return {};
}

void win32Integration::registerUninstall(const std::vector<registryValue>& values) {
    HKEY key = nullptr;
    // The key is created in the current user's hive when missing; if that fails, nothing is
    // written.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, uninstallKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    for (const auto& v : values) {
        std::wstring name = wide(v.name);
        if (const auto* text = std::get_if<std::string>(&v.data)) {
            std::wstring w = wide(*text);
            // The size counts bytes and includes the terminating null: a 5-character value is
            // written as (5 + 1) × 2 = 12 bytes.
            RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                           static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
        } else {
            DWORD n = std::get<std::uint32_t>(v.data);
            RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
        }
    }
    RegCloseKey(key);
}

void win32Integration::removeUninstallEntry() { RegDeleteKeyW(HKEY_CURRENT_USER, uninstallKey); }

bool win32Integration::autostartEnabled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    // Only the presence of the value is tested, not which executable it names.
    bool on = RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return on;
}

void win32Integration::setAutostartFor(const fs::path& exe, bool on) {
    HKEY key = nullptr;
    // The Run key is opened, not created, so when it does not exist nothing is written or deleted.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (on) {
        std::wstring command = autostartCommand(exe);
        RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key, valueName);
    }
    RegCloseKey(key);
}

void win32Integration::refreshShellIcons() { SHChangeNotify(0x08000000, 0, nullptr, nullptr); }

result<void> win32Integration::copyFile(const fs::path& from, const fs::path& to) { return kalmeo::copyFile(from, to); }

result<void> win32Integration::moveFile(const fs::path& from, const fs::path& to) { return replaceFile(from, to); }

result<std::uint32_t> win32Integration::startDetached(const fs::path& exe, const std::string& arguments,
                                                      const fs::path& workingDir, bool hidden) {
    // Only the executable is quoted; arguments follow as given, in a wstring whose writable buffer
    // CreateProcessW receives.
    std::wstring command = L"\"" + exe.wstring() + L"\" " + wide(arguments);
    std::wstring folder = workingDir.wstring();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // A hidden start both asks for SW_HIDE and passes CREATE_NO_WINDOW, so a console program such
    // as the command interpreter shows no window.
    if (hidden) {
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION pi{};
    // An empty working folder passes null, so the child inherits this process's current folder.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, hidden ? CREATE_NO_WINDOW : 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi))
        return error{"lancement de « " + pathToUtf8(exe) + " » impossible (erreur " +
                     std::to_string(GetLastError()) + ")"};
    // Both handles are closed at once; the child keeps running and only its id is returned, for
    // waitForProcess to look up later.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<std::uint32_t>(pi.dwProcessId);
}

bool win32Integration::waitForProcess(std::uint32_t id, const std::string& program, duration limit) {
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    // A process that cannot be opened is taken as already ended.
    if (!p) return true;
    // The id may have been given to another program since.
    wchar_t image[MAX_PATH];
    DWORD n = MAX_PATH;
    // Only the image's file name is compared, ignoring case. If the query fails or another program
    // now holds the id, nothing is waited for and the result is true.
    bool same = QueryFullProcessImageNameW(p, 0, image, &n) &&
                _wcsicmp(fs::path(std::wstring(image, n)).filename().c_str(), wide(program).c_str()) == 0;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    // The limit is clamped to 0 through INFINITE - 1 milliseconds, so a negative limit waits not
    // at all and a huge one never becomes an endless wait.
    bool ended = !same || WaitForSingleObject(p, static_cast<DWORD>(std::clamp<std::int64_t>(ms, 0, INFINITE - 1))) ==
                              WAIT_OBJECT_0;
    CloseHandle(p);
    return ended;
}

}  // namespace kalmeo
