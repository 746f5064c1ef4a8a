// kalmeo.exe as a user meets it, run under Wine on a virtual display with two
// monitors: hand-over between instances, breaks on every monitor, keys, calls,
// quitting.
// Each test starts from an empty data directory of its own prefix (see
// CMakeLists.txt) and ends with the program's own quit.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "wine_support.hpp"

namespace {

using namespace winetest;
using clock_type = std::chrono::steady_clock;

std::vector<HWND> overlays() { return windowsOfClass(L"KalmeoOverlay"); }
std::size_t mainWindows() { return windowsOfClass(L"KalmeoMain", false).size(); }

// Every overlay shown has reached the steady opacity of a break, 0.965.
bool fadedIn(const std::vector<HWND>& shown) {
    for (HWND w : shown) {
        BYTE alpha = 0;
        DWORD flags = 0;
        if (!GetLayeredWindowAttributes(w, nullptr, &alpha, &flags) || alpha != 246) return false;
    }
    return !shown.empty();
}

// Waits until a break's overlays are all there and faded in.
bool breakShown(std::size_t monitors = 1) {
    return waitFor([&] { return overlays().size() >= monitors && fadedIn(overlays()); }, 30s);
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

// The whole virtual screen, 0xRRGGBB per pixel, row by row from its top-left corner.
struct capture {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pix;

    std::uint32_t at(int sx, int sy) const {
        return pix[static_cast<std::size_t>(sy - y) * width + static_cast<std::size_t>(sx - x)];
    }

    static capture screen() {
        capture c;
        c.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        c.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        c.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        c.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), c.width, -c.height, 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, c.width, c.height, screen, c.x, c.y, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        c.pix.assign(p, p + static_cast<std::size_t>(c.width) * c.height);
        for (auto& v : c.pix) v &= 0xFFFFFF;
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return c;
    }

    // Saved as a PNG next to the test executable, for people to look at.
    void save(const std::wstring& name) const {
        std::vector<unsigned char> rgb(pix.size() * 3);
        for (std::size_t i = 0; i < pix.size(); ++i) {
            rgb[i * 3] = static_cast<unsigned char>(pix[i] >> 16);
            rgb[i * 3 + 1] = static_cast<unsigned char>(pix[i] >> 8);
            rgb[i * 3 + 2] = static_cast<unsigned char>(pix[i]);
        }
        std::string path = (exeDir() / name).string();
        stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
    }
};

// What a break screen leaves on one monitor's rectangle, against the bare desktop.
struct areaChange {
    double changed = 0;       // share of the pixels that differ from the desktop
    std::size_t colours = 0;  // distinct colours on the area
};

areaChange compare(const capture& before, const capture& after, const RECT& r) {
    std::size_t total = 0, differ = 0;
    std::set<std::uint32_t> colours;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) {
            ++total;
            differ += before.at(x, y) != after.at(x, y);
            colours.insert(after.at(x, y));
        }
    return {total ? static_cast<double>(differ) / total : 0, colours.size()};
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

// No warning, a break 9 s after the start of each cycle, half a minute long;
// nothing that could hold or delay it, and no network.
const char* const quickSchedule = R"({"intervalle_min_minutes": 0.15, "intervalle_max_minutes": 0.15,
    "duree_pause_minutes": 0.5, "avertissement_secondes": 0, "quiz": "non", "metier": "autre",
    "fond": "ciel", "mode_reunion": false, "verifier_mises_a_jour": false})";

// The first break an hour away: any break seen during a test was asked for.
const char* const noBreakSoon = R"({"intervalle_min_minutes": 60, "intervalle_max_minutes": 60,
    "duree_pause_minutes": 0.5, "avertissement_secondes": 0, "quiz": "non", "metier": "autre",
    "fond": "ciel", "mode_reunion": false, "verifier_mises_a_jour": false})";

class KalmeoExe : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(dataDir(), ec);
        ASSERT_FALSE(fs::exists(dataDir())) << "the previous test's data is gone";
        writeConfig(quickSchedule);
    }

    // Every test ends as the user's "Quitter" does: the quit message, then the
    // program closes its windows and leaves with status 0 by itself.
    void TearDown() override {
        if (!kalmeo) return;
        expectGracefulQuit();
        kalmeo.reset();
    }

    process& start(const std::wstring& args) {
        // Someone at the keyboard: a long idleness would count as a break taken.
        key(VK_SHIFT, true);
        key(VK_SHIFT, false);
        kalmeo = std::make_unique<process>(builtExe(), args);
        EXPECT_TRUE(kalmeo->started);
        EXPECT_TRUE(waitFor([] { return mainWindows() == 1; }, 30s)) << "the program is up";
        return *kalmeo;
    }

    void expectGracefulQuit() {
        HWND main = mainWindow();
        ASSERT_NE(main, nullptr) << "still running before the quit";
        PostMessageW(main, quitMessage, 0, 0);
        EXPECT_EQ(kalmeo->waitExit(10000), 0) << "left by itself with status 0";
        EXPECT_TRUE(overlays().empty());
        EXPECT_EQ(mainWindows(), 0u);
    }

    std::unique_ptr<process> kalmeo;
};

TEST_F(KalmeoExe, DemonstrationBreakCoversEveryMonitorThenEnds) {
    const auto screens = monitorRects();
    ASSERT_EQ(screens.size(), 2u) << "the virtual display has two monitors";
    const capture desktop = capture::screen();
    start(L"-test");
    ASSERT_TRUE(breakShown(screens.size())) << "the demonstration comes and fades in";
    const auto shown = overlays();
    ASSERT_EQ(shown.size(), screens.size()) << "one overlay per monitor";
    for (const RECT& s : screens) {
        int covering = 0;
        for (HWND w : shown) {
            RECT r;
            GetWindowRect(w, &r);
            covering += EqualRect(&r, &s);
        }
        EXPECT_EQ(covering, 1) << "monitor at " << s.left << "," << s.top << " has exactly one overlay";
    }
    // The first frames may still be on their way to the screen.
    auto painted = [&](const capture& shot) {
        for (const RECT& s : screens) {
            areaChange c = compare(desktop, shot, s);
            if (c.changed <= 0.9 || c.colours <= 500) return false;
        }
        return true;
    };
    capture shot;
    waitFor([&] { return painted(shot = capture::screen()); }, 10s, 250ms);
    shot.save(L"pause-demonstration.png");
    for (const RECT& s : screens) {
        areaChange c = compare(desktop, shot, s);
        EXPECT_GT(c.changed, 0.9) << "the break screen covers the monitor at " << s.left << "," << s.top;
        EXPECT_GT(c.colours, 500u) << "a painted sky, a ring and texts, not a flat fill";
    }
    // 12 s of break, 1.5 s of farewell and the fade-out.
    EXPECT_TRUE(waitFor([] { return overlays().empty(); }, 20s));
    EXPECT_EQ(mainWindows(), 1u) << "the program stays in the tray";
}

TEST_F(KalmeoExe, SecondStartHandsOverAndEnds) {
    writeConfig(noBreakSoon);
    start(L"-demarrage");
    process logon(builtExe(), L"-demarrage");
    EXPECT_EQ(logon.waitExit(10000), 0);
    EXPECT_TRUE(neverDuring([] { return !overlays().empty(); }, 5s)) << "a second logon start ends silently";
    EXPECT_EQ(mainWindows(), 1u);

    process demo(builtExe(), L"-test");
    EXPECT_EQ(demo.waitExit(10000), 0);
    EXPECT_EQ(mainWindows(), 1u) << "the second start did not stay";
    // The demonstration comes 3 s after the request; no other break is due within the hour.
    EXPECT_TRUE(waitFor([] { return !overlays().empty(); }, 60s))
        << "the running instance shows the demonstration break";
}

TEST_F(KalmeoExe, HeldEscapeEndsABreakAndANewCycleBegins) {
    start(L"-test");
    ASSERT_TRUE(waitFor([] { return !overlays().empty(); }, 30s));
    const auto shownAt = clock_type::now();
    ASSERT_TRUE(breakShown());
    // Held, with the keyboard's repeat, until the break goes.
    bool left = waitFor(
        [] {
            key(VK_ESCAPE, true);
            return overlays().empty();
        },
        10s);
    key(VK_ESCAPE, false);
    ASSERT_TRUE(left);
    EXPECT_LT(clock_type::now() - shownAt, 12s) << "before the 12 s of the demonstration have run";
    EXPECT_TRUE(waitFor([] { return !overlays().empty(); }, 30s)) << "the next break comes 9 s later";
}

TEST_F(KalmeoExe, RPostponesAScheduledBreak) {
    start(L"-demarrage");
    ASSERT_TRUE(breakShown()) << "the break comes";
    key('R', true);
    key('R', false);
    EXPECT_TRUE(waitFor([] { return overlays().empty(); }, 15s)) << "well before the 30 s of the break";
    // A break that simply ended would start a new 9-second cycle; a postponed one
    // comes back after 5 minutes.
    EXPECT_TRUE(neverDuring([] { return !overlays().empty(); }, 20s)) << "the break is postponed";
}

TEST_F(KalmeoExe, QuitDuringABreakClosesEverything) {
    start(L"-test");
    ASSERT_TRUE(waitFor([] { return !overlays().empty(); }, 30s));
    expectGracefulQuit();
    kalmeo.reset();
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

// Wine's audio drivers switched off for this prefix: a machine without sound
// output. The value is removed again when the test ends.
struct noSoundOutput {
    static constexpr const wchar_t* key = L"Software\\Wine\\Drivers";
    bool set = RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Audio", REG_SZ, L"", sizeof(wchar_t)) == ERROR_SUCCESS;
    ~noSoundOutput() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Audio"); }
};

TEST_F(KalmeoExe, ChimesWithoutSoundOutputNeitherHangNorComplain) {
    noSoundOutput silent;
    ASSERT_TRUE(silent.set);
    writeConfig(R"({"intervalle_min_minutes": 60, "intervalle_max_minutes": 60, "duree_pause_minutes": 0.5,
                    "avertissement_secondes": 0, "quiz": "non", "metier": "autre", "fond": "ciel",
                    "mode_reunion": false, "verifier_mises_a_jour": false, "son_fin": true, "son_debut": true})");
    // The demonstration runs its 12 s and ends by itself: both chimes are asked for.
    start(L"-test");
    ASSERT_TRUE(waitFor([] { return !overlays().empty(); }, 30s)) << "the break comes, its chime asked for";
    ASSERT_TRUE(waitFor([] { return overlays().empty(); }, 25s)) << "it ends by itself, its chime asked for";
    HWND main = mainWindow();
    ASSERT_NE(main, nullptr);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0u)
        << "the window thread still answers";
    EXPECT_TRUE(windowsOfClass(L"#32770").empty()) << "no message box";
}

TEST_F(KalmeoExe, DueBreakWaitsForTheEndOfACall) {
    // Meetings detected (the default); a long break, so that the test's own
    // idleness never counts as one taken.
    writeConfig(R"({"intervalle_min_minutes": 0.15, "intervalle_max_minutes": 0.15,
                    "duree_pause_minutes": 5, "avertissement_secondes": 0, "quiz": "non",
                    "metier": "autre", "fond": "ciel", "pause_naturelle": false,
                    "verifier_mises_a_jour": false})");
    microphoneInUse call;
    ASSERT_TRUE(call.start());
    start(L"-demarrage");
    // Due after 9 s, held while the microphone is in use.
    EXPECT_TRUE(neverDuring([] { return !overlays().empty(); }, 20s)) << "no break during the call";
    ASSERT_TRUE(call.stop());
    EXPECT_TRUE(neverDuring([] { return !overlays().empty(); }, 50s)) << "the break leaves a minute after the call";
    EXPECT_TRUE(waitFor([] { return !overlays().empty(); }, 20s)) << "then it comes";
}

}  // namespace
