#pragma once
// What the tests of installing, updating and uninstalling kalmeo.exe share
// besides the Wine tests' own helpers: the install folders and registry values,
// other processes, message boxes.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../wine_support.hpp"

namespace wineinstall {

using namespace winetest;

constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t uninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kalmeo";

inline fs::path localAppData() { return knownFolder(FOLDERID_LocalAppData); }
inline fs::path installDir() { return localAppData() / L"Programs" / L"Kalmeo"; }
inline fs::path installedExe() { return installDir() / L"kalmeo.exe"; }
inline fs::path startMenuLink() { return knownFolder(FOLDERID_Programs) / L"Kalmeo.lnk"; }
inline fs::path desktopLink() { return knownFolder(FOLDERID_Desktop) / L"Kalmeo.lnk"; }
inline fs::path scratch() { return fs::temp_directory_path() / L"kalmeo essai é"; }

// Whether a process of that image name runs in the prefix.
inline bool processRuns(const wchar_t* image) {
    for (const PROCESSENTRY32W& entry : processEntries())
        if (_wcsicmp(entry.szExeFile, image) == 0) return true;
    return false;
}

// The delayed removal of an uninstallation keeps trying for about 20 s: the next
// test must not install into folders it is still deleting.
inline void waitForDelayedRemoval() {
    EXPECT_TRUE(waitFor([] { return !processRuns(L"ping.exe"); }, 60s)) << "the delayed removal ends";
}

// The registry value as text, or "<absent>".
inline std::wstring regString(const wchar_t* key, const wchar_t* name) {
    wchar_t buf[2048];
    DWORD bytes = sizeof buf;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buf, &bytes) != ERROR_SUCCESS)
        return L"<absent>";
    return buf;
}

inline long regNumber(const wchar_t* key, const wchar_t* name) {
    DWORD value = 0, bytes = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS)
        return -1;
    return static_cast<long>(value);
}

inline bool keyExists(const wchar_t* key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// The target of a shell link, read back through the shell.
inline std::wstring linkTarget(const fs::path& link) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring out;
    IShellLinkW* sl = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&sl)))) {
        IPersistFile* pf = nullptr;
        if (SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)))) {
            if (SUCCEEDED(pf->Load(link.c_str(), STGM_READ))) {
                wchar_t buf[MAX_PATH] = {};
                if (SUCCEEDED(sl->GetPath(buf, MAX_PATH, nullptr, 0))) out = buf;
            }
            pf->Release();
        }
        sl->Release();
    }
    CoUninitialize();
    return out;
}

inline std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The image of the process that owns the running instance's main window.
inline fs::path runningImage() {
    HWND w = mainWindow();
    if (!w) return {};
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!p) return {};
    wchar_t buf[MAX_PATH];
    DWORD n = MAX_PATH;
    fs::path out;
    if (QueryFullProcessImageNameW(p, 0, buf, &n)) out = fs::path(std::wstring(buf, n));
    CloseHandle(p);
    return out;
}

inline bool same(const fs::path& a, const fs::path& b) {
    return !a.empty() && !b.empty() && _wcsicmp(a.lexically_normal().c_str(), b.lexically_normal().c_str()) == 0;
}

// A message box titled "Kalmeo": its text, then closed with OK.
inline std::wstring closeMessageBox(std::chrono::milliseconds limit) {
    HWND box = nullptr;
    if (!waitFor([&] { return (box = FindWindowW(L"#32770", L"Kalmeo")) != nullptr; }, limit)) return L"<aucune>";
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM lp) -> BOOL {
            wchar_t cls[32], buf[1024];
            if (GetClassNameW(child, cls, 32) && _wcsicmp(cls, L"Static") == 0 && GetWindowTextW(child, buf, 1024) > 0)
                *reinterpret_cast<std::wstring*>(lp) += buf;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return text;
}

// A copy of the built kalmeo.exe in a folder of its own, with extra bytes at
// the end to tell versions apart.
inline fs::path downloadedCopy(const std::wstring& folder, const std::string& tag) {
    fs::path dir = scratch() / folder;
    fs::create_directories(dir);
    fs::path exe = dir / L"kalmeo.exe";
    std::ofstream out(exe, std::ios::binary | std::ios::trunc);
    out << bytesOf(builtExe()) << tag;
    return exe;
}

inline void writeConfig() {
    fs::create_directories(dataDir());
    std::ofstream(dataDir() / L"config.json", std::ios::binary)
        << R"({"intervalle_min_minutes": 60, "intervalle_max_minutes": 60, "metier": "autre"})";
}

inline void quitRunning() {
    if (HWND w = mainWindow()) PostMessageW(w, quitMessage, 0, 0);
    waitFor([] { return mainWindow() == nullptr; }, 10s);
}

// Started with "--console": runs kalmeo.exe in a console of its own and writes
// what it printed there to consoleRecord().
int consoleChild();
inline fs::path consoleRecord() { return scratch() / L"console.txt"; }

}  // namespace wineinstall
