// kalmeo.exe as a user meets it, run under Wine on a virtual display with two
// monitors: hand-over between instances, breaks on every monitor, keys, calls.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path exeDir() {
    wchar_t buf[MAX_PATH];
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return fs::path(buf).parent_path();
}

fs::path dataDir() {
    PWSTR folder = nullptr;
    SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
    fs::path p = fs::path(folder) / L"Kalmeo";
    CoTaskMemFree(folder);
    return p;
}

struct process {
    PROCESS_INFORMATION pi{};
    bool started = false;

    explicit process(const std::wstring& args) {
        std::wstring cmd = L"\"" + (exeDir() / L"kalmeo.exe").wstring() + L"\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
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
    // The exit status, or -1 when it has not ended within the time.
    int waitExit(DWORD ms) {
        if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return static_cast<int>(code);
    }
};

std::vector<HWND> windowsOfClass(const wchar_t* cls) {
    std::vector<HWND> all;
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> matching;
    for (HWND w : all) {
        wchar_t name[64];
        if (GetClassNameW(w, name, 64) && wcscmp(name, cls) == 0 && IsWindowVisible(w)) matching.push_back(w);
    }
    return matching;
}

template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return pred();
}

std::vector<RECT> monitorRects() {
    std::vector<RECT> out;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(lp)->push_back(*r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

// Saves the whole virtual screen as a PNG next to the test executable.
void screenshot(const std::wstring& name) {
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, x, y, SRCCOPY);
    GdiFlush();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    auto* p = static_cast<unsigned char*>(bits);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
        rgb[i * 3] = p[i * 4 + 2];
        rgb[i * 3 + 1] = p[i * 4 + 1];
        rgb[i * 3 + 2] = p[i * 4];
    }
    std::string path = (exeDir() / name).string();
    stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

void key(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
}

void writeConfig(const std::string& json) {
    fs::create_directories(dataDir());
    std::ofstream(dataDir() / L"config.json", std::ios::binary) << json;
}

class KalmeoExe : public ::testing::Test {
protected:
    void SetUp() override {
        // A quick schedule: no warning, a break soon, half a minute long.
        writeConfig(R"({"intervalle_min_minutes": 0.15, "intervalle_max_minutes": 0.15,
                        "duree_pause_minutes": 0.5, "avertissement_secondes": 0, "quiz": "non",
                        "metier": "autre", "fond": "ciel"})");
    }
    void TearDown() override {
        if (HWND main = FindWindowW(L"KalmeoMain", nullptr)) PostMessageW(main, 32772, 0, 0);
        waitFor([] { return FindWindowW(L"KalmeoMain", nullptr) == nullptr; }, 5s);
    }
};

TEST_F(KalmeoExe, DemonstrationBreakCoversEveryMonitorThenEnds) {
    auto screens = monitorRects();
    ASSERT_EQ(screens.size(), 2u) << "the virtual display has two monitors";
    process kalmeo(L"-test");
    ASSERT_TRUE(kalmeo.started);
    ASSERT_TRUE(waitFor([&] { return windowsOfClass(L"KalmeoOverlay").size() == screens.size(); }, 15s))
        << "one overlay per monitor";
    auto overlays = windowsOfClass(L"KalmeoOverlay");
    for (std::size_t i = 0; i < screens.size(); ++i) {
        RECT r;
        GetWindowRect(overlays[i], &r);
        bool matches = false;
        for (const RECT& s : screens) matches = matches || EqualRect(&r, &s);
        EXPECT_TRUE(matches) << "overlay " << i << " covers a monitor exactly";
    }
    // Faded in: the steady opacity is 0.965.
    EXPECT_TRUE(waitFor(
        [&] {
            BYTE alpha = 0;
            DWORD flags = 0;
            return GetLayeredWindowAttributes(overlays[0], nullptr, &alpha, &flags) && alpha == 246;
        },
        3s));
    std::this_thread::sleep_for(1s);
    screenshot(L"pause-demonstration.png");
    // 12 s of break, 1.5 s of farewell and the fade-out.
    EXPECT_TRUE(waitFor([] { return windowsOfClass(L"KalmeoOverlay").empty(); }, 20s));
    EXPECT_NE(FindWindowW(L"KalmeoMain", nullptr), nullptr) << "the program stays in the tray";
}

TEST_F(KalmeoExe, SecondStartHandsOverAndEnds) {
    process first(L"-demarrage");
    ASSERT_TRUE(waitFor([] { return FindWindowW(L"KalmeoMain", nullptr) != nullptr; }, 15s));
    process logon(L"-demarrage");
    EXPECT_EQ(logon.waitExit(10000), 0);
    EXPECT_TRUE(windowsOfClass(L"KalmeoOverlay").empty()) << "a second logon start ends silently";

    process demo(L"-test");
    EXPECT_EQ(demo.waitExit(10000), 0);
    EXPECT_TRUE(waitFor([] { return !windowsOfClass(L"KalmeoOverlay").empty(); }, 5s))
        << "the running instance shows the demonstration break";
}

TEST_F(KalmeoExe, HeldEscapeEndsABreak) {
    process kalmeo(L"-test");
    ASSERT_TRUE(waitFor([] { return !windowsOfClass(L"KalmeoOverlay").empty(); }, 15s));
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < 25; ++i) {  // held with key repeat for 2.5 s
        key(VK_ESCAPE, true);
        std::this_thread::sleep_for(100ms);
    }
    key(VK_ESCAPE, false);
    EXPECT_TRUE(waitFor([] { return windowsOfClass(L"KalmeoOverlay").empty(); }, 3s))
        << "well before the 12 s of the demonstration";
}

TEST_F(KalmeoExe, RPostponesAScheduledBreak) {
    process kalmeo(L"-demarrage");
    ASSERT_TRUE(waitFor([] { return !windowsOfClass(L"KalmeoOverlay").empty(); }, 30s)) << "the break comes";
    std::this_thread::sleep_for(1s);
    key('R', true);
    key('R', false);
    EXPECT_TRUE(waitFor([] { return windowsOfClass(L"KalmeoOverlay").empty(); }, 3s));
}

// A desktop application holding the microphone, as Windows records it in the
// privacy store; the key is removed again when the test ends.
struct microphoneInUse {
    const wchar_t* path =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\microphone\\"
        L"NonPackaged\\C:#KalmeoTests#appel.exe";

    static std::uint64_t fileTimeNow() {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        return (std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
    }
    bool set(const wchar_t* name, std::uint64_t value) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        bool ok = RegSetValueExW(key, name, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                  ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    }
    bool start() { return set(L"LastUsedTimeStart", fileTimeNow() - 30'000'000) && set(L"LastUsedTimeStop", 0); }
    bool stop() { return set(L"LastUsedTimeStop", fileTimeNow()); }
    microphoneInUse() { RegDeleteTreeW(HKEY_CURRENT_USER, path); }
    ~microphoneInUse() { RegDeleteTreeW(HKEY_CURRENT_USER, path); }
};

TEST_F(KalmeoExe, DueBreakWaitsForTheEndOfACall) {
    // A long break, so that the test's own idleness never counts as one taken.
    writeConfig(R"({"intervalle_min_minutes": 0.15, "intervalle_max_minutes": 0.15,
                    "duree_pause_minutes": 5, "avertissement_secondes": 0, "quiz": "non",
                    "metier": "autre", "fond": "ciel", "pause_naturelle": false})");
    // Someone at the keyboard: a long idleness would count as a break taken.
    key(VK_SHIFT, true);
    key(VK_SHIFT, false);
    microphoneInUse call;
    ASSERT_TRUE(call.start());
    process kalmeo(L"-demarrage");
    ASSERT_TRUE(waitFor([] { return FindWindowW(L"KalmeoMain", nullptr) != nullptr; }, 15s));
    // Due after 9 s, held while the microphone is in use.
    EXPECT_FALSE(waitFor([] { return !windowsOfClass(L"KalmeoOverlay").empty(); }, 20s))
        << "no break during the call";
    ASSERT_TRUE(call.stop());
    EXPECT_FALSE(waitFor([] { return !windowsOfClass(L"KalmeoOverlay").empty(); }, 50s))
        << "the break leaves a minute after the call";
    EXPECT_TRUE(waitFor([] { return !windowsOfClass(L"KalmeoOverlay").empty(); }, 20s)) << "then it comes";
}

}  // namespace
