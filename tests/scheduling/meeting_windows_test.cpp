// The privacy store read from a real registry: the Wine prefix of the tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheduling/meeting_windows.hpp"

namespace kalmeo {
namespace meeting_windows_test {

const std::wstring consentStore =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\";

// Joins the high half, shifted left 32 bits, with the low half into one 64-bit file time, the unit
// the store's values use.
std::uint64_t fileTimeNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
}

// One second in file-time ticks of 100 nanoseconds.
constexpr std::uint64_t second = 10'000'000;

// Creates the key under the current user if needed and writes one value of the given registry
// type, so tests can plant wrong types next to right ones.
void setValue(const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

void setQword(const std::wstring& path, const wchar_t* name, std::uint64_t v) {
    setValue(path, name, REG_QWORD, &v, sizeof v);
}

// An application key as Windows writes it: start and stop as 64-bit file times.
void seedUse(const std::wstring& path, std::uint64_t start, std::uint64_t stop) {
    setQword(path, L"LastUsedTimeStart", start);
    setQword(path, L"LastUsedTimeStop", stop);
}

// The result is ignored, so clearing a tree that does not exist is harmless.
void removeTree(const std::wstring& path) { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }

class MeetingRegistry : public ::testing::Test {
protected:
    // A scratch tree shaped like one capability key of the store.
    std::wstring root = L"Software\\KalmeoTests\\ConsentStore-" + std::to_wstring(GetCurrentProcessId());
    // The process id in root keeps concurrent test processes apart.
    std::wstring cap = root + L"\\microphone";
    // Clearing in both SetUp and TearDown means a run that stopped midway leaves nothing for the
    // next one.
    void SetUp() override { removeTree(root); }
    void TearDown() override { removeTree(root); }
};

// An eight-byte REG_BINARY has the size of a QWORD yet is refused, because only the declared type
// decides; wrong types and absent names both give no value.
TEST_F(MeetingRegistry, RegQwordAcceptsOnlyTheSixtyFourBitType) {
    setQword(cap, L"q", 0x0123456789abcdefULL);
    std::uint64_t eight = 42;
    setValue(cap, L"binary", REG_BINARY, &eight, sizeof eight);
    DWORD four = 42;
    setValue(cap, L"dword", REG_DWORD, &four, sizeof four);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, cap.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(regQWORD(key, L"q"), std::optional<std::uint64_t>(0x0123456789abcdefULL));
    EXPECT_EQ(regQWORD(key, L"binary"), std::nullopt);
    EXPECT_EQ(regQWORD(key, L"dword"), std::nullopt);
    EXPECT_EQ(regQWORD(key, L"absent"), std::nullopt);
    RegCloseKey(key);
}

TEST_F(MeetingRegistry, TreeWalkFindsUsesAtDepthOneAndTwoOnly) {
    const std::uint64_t now = fileTimeNow();
    struct row {
        const char* name;
        std::wstring key;  // below the capability key; empty: the capability key itself
        std::uint64_t start, stop;
        bool binaryStart;  // the start written as REG_BINARY, a decoy
        bool inUse;
    };
    const row rows[] = {
        {"packaged application in a call", L"Microsoft.Appel_8wekyb3d8bbwe", now - 60 * second, 0, false, true},
        {"desktop application in a call", L"NonPackaged\\C:#Program Files#Appel#appel.exe", now - 60 * second, 0,
         false, true},
        {"call over", L"Microsoft.Appel_8wekyb3d8bbwe", now - 60 * second, now - second, false, false},
        {"crashed 13 hours ago", L"NonPackaged\\C:#appel.exe", now - 13 * 3600 * second, 0, false, false},
        {"start as REG_BINARY", L"Microsoft.Appel_8wekyb3d8bbwe", now - 60 * second, 0, true, false},
        {"deeper than desktop applications", L"NonPackaged\\C:#appel.exe\\plus", now - 60 * second, 0, false, false},
        {"the capability key itself", L"", now - 60 * second, 0, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from an empty tree, so a value planted by an earlier row cannot make
        // this one pass.
        removeTree(root);
        std::wstring path = r.key.empty() ? cap : cap + L"\\" + r.key;
        seedUse(path, r.start, r.stop);
        // Rewrites the start with the same bytes as REG_BINARY, so the type is the only difference
        // from a counted use.
        if (r.binaryStart) setValue(path, L"LastUsedTimeStart", REG_BINARY, &r.start, sizeof r.start);
        // Idle neighbours before and after it in the enumeration.
        seedUse(cap + L"\\AAA.Inactif", now - 3600 * second, now - 3000 * second);
        seedUse(cap + L"\\NonPackaged\\ZZZ#inactif.exe", now - 3600 * second, now - 3000 * second);
        // Hits count one level below the capability key, or two levels when under NonPackaged; the
        // key itself and a third level do not count.
        EXPECT_EQ(keyTreeInUse(cap, 0), r.inUse);
    }
    // A capability key that does not exist reads as not in use rather than failing.
    EXPECT_FALSE(keyTreeInUse(root + L"\\webcam", 0)) << "a missing key";
}

// The real store of the test prefix: seeded, asked, then put back as it was.
class MeetingStore : public ::testing::Test {
protected:
    std::wstring app = consentStore + L"microphone\\NonPackaged\\C:#KalmeoTests#appel.exe";
    std::wstring cam = consentStore + L"webcam\\Kalmeo.Tests_0000000000000";
    // Running TearDown first removes entries that an interrupted run may have left in the real
    // store.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        removeTree(app);
        removeTree(cam);
    }
};

TEST_F(MeetingStore, InMeetingFollowsTheMicrophoneAndTheCamera) {
    // Asserted first, because a use already recorded in the prefix would make every later
    // expectation meaningless.
    ASSERT_FALSE(inMeeting()) << "nothing in use in the test prefix";
    const std::uint64_t now = fileTimeNow();
    seedUse(app, now - 30 * second, 0);
    EXPECT_TRUE(inMeeting()) << "a desktop application holds the microphone";
    // Setting the stop time on the same key ends the use and keeps its start.
    setQword(app, L"LastUsedTimeStop", now);
    EXPECT_FALSE(inMeeting()) << "the call ended";
    // The microphone entry stays ended, so this result comes from the webcam key alone.
    seedUse(cam, now - 30 * second, 0);
    EXPECT_TRUE(inMeeting()) << "a packaged application holds the camera";
}

}  // namespace meeting_windows_test
}  // namespace kalmeo
