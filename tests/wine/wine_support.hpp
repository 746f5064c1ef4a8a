#pragma once
// What the Wine test programs of kalmeo.exe share: the user's folders, waiting
// for a condition, processes, the program's windows and its tray menu.
#include <windows.h>
#include <tlhelp32.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <winhttp.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace winetest {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The main window's private messages.
constexpr UINT trayMessage = 32769, quitMessage = 32772;

inline fs::path exeDir() {
    wchar_t buf[MAX_PATH];
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return fs::path(buf).parent_path();
}

// The kalmeo.exe built beside the test program.
inline fs::path builtExe() { return exeDir() / L"kalmeo.exe"; }

inline fs::path knownFolder(const GUID& id) {
    PWSTR folder = nullptr;
    fs::path p;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder))) p = folder;
    CoTaskMemFree(folder);
    return p;
}

inline fs::path dataDir() { return knownFolder(FOLDERID_RoamingAppData) / L"Kalmeo"; }

// Whether pred holds within the limit, asked every step.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit, std::chrono::milliseconds step = 100ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(step);
    }
    return pred();
}

// True when pred never holds during the whole time.
template <class Pred>
bool neverDuring(Pred pred, std::chrono::milliseconds span) {
    return !waitFor(pred, span);
}

// A started program; only a test that already failed leaves one running, and it
// must not outlive the test.
struct process {
    PROCESS_INFORMATION pi{};
    bool started = false;

    process(const fs::path& exe, const std::wstring& args, const fs::path& workingDir = {}) {
        std::wstring cmd = L"\"" + exe.wstring() + L"\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring dir = workingDir.wstring();
        started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 dir.empty() ? nullptr : dir.c_str(), &si, &pi);
    }
    ~process() {
        if (!started) return;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(pi.hProcess, 9);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    process(const process&) = delete;
    process& operator=(const process&) = delete;

    // The exit status, or -1 when it has not ended within the time.
    int waitExit(DWORD ms) {
        if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return static_cast<int>(code);
    }
};

// Top-level windows of a class, visible ones only when asked.
inline std::vector<HWND> windowsOfClass(const wchar_t* cls, bool visibleOnly = true) {
    std::vector<HWND> out;
    for (HWND w = FindWindowExW(nullptr, nullptr, cls, nullptr); w; w = FindWindowExW(nullptr, w, cls, nullptr))
        if (!visibleOnly || IsWindowVisible(w)) out.push_back(w);
    return out;
}

inline HWND mainWindow() { return FindWindowW(L"KalmeoMain", nullptr); }

// The processes that run in the prefix, as the system lists them.
inline std::vector<PROCESSENTRY32W> processEntries() {
    std::vector<PROCESSENTRY32W> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) out.push_back(entry);
    CloseHandle(snap);
    return out;
}

// The first line of a file another process writes, once that line is whole
// (without its end of line); "" before.
inline std::string completeFirstLine(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    auto end = s.find('\n');
    if (end == std::string::npos) return {};
    if (end > 0 && s[end - 1] == '\r') --end;
    return s.substr(0, end);
}

inline bool setRegString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

// One request to the settings server, with a JSON body if one is given; the answer's
// body, and its status in status (0 when nothing came back). Programs that call it
// link winhttp.
inline std::string httpCall(const wchar_t* method, const std::string& url, DWORD& status,
                            const std::string& json = {}) {
    std::wstring wide(url.begin(), url.end());
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256], path[2048];
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    status = 0;
    if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) return {};
    std::string body;
    HINTERNET s = WinHttpOpen(L"essai", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    HINTERNET c = s ? WinHttpConnect(s, host, parts.nPort, 0) : nullptr;
    HINTERNET r = c ? WinHttpOpenRequest(c, method, path, nullptr, nullptr, nullptr, 0) : nullptr;
    const wchar_t* type = json.empty() ? nullptr : L"Content-Type: application/json\r\n";
    void* data = json.empty() ? nullptr : const_cast<char*>(json.data());
    auto size = static_cast<DWORD>(json.size());
    if (r && WinHttpSendRequest(r, type, type ? static_cast<DWORD>(-1L) : 0, data, size, size, 0) &&
        WinHttpReceiveResponse(r, nullptr)) {
        DWORD size = sizeof status;
        WinHttpQueryHeaders(r, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size, nullptr);
        char buf[4096];
        DWORD n = 0;
        while (WinHttpReadData(r, buf, sizeof buf, &n) && n > 0) body.append(buf, n);
    }
    if (r) WinHttpCloseHandle(r);
    if (c) WinHttpCloseHandle(c);
    if (s) WinHttpCloseHandle(s);
    return body;
}

inline HWND openMenu() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

// Opens the tray menu as a right click on the icon does; false when it does not show.
inline bool openTrayMenu() {
    PostMessageW(mainWindow(), trayMessage, 0, WM_RBUTTONUP);
    return waitFor([] { return openMenu() != nullptr; }, 10s);
}

// The entry of the open tray menu that many entries up from its bottom ("Réglages…"
// is the second): Up that many times from no selection, then Enter. The menu's
// loop takes posted keys in their order, so nothing waits between them; true once
// the menu has closed.
inline bool chooseFromMenuBottom(int up) {
    HWND menu = openMenu();
    if (!menu) return false;
    std::vector<WPARAM> keys(static_cast<std::size_t>(up), VK_UP);
    keys.push_back(VK_RETURN);
    for (WPARAM key : keys) {
        PostMessageW(menu, WM_KEYDOWN, key, 0);
        PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
    }
    return waitFor([] { return openMenu() == nullptr; }, 10s);
}

}  // namespace winetest
