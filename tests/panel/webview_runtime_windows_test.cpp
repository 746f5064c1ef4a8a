/*
 * Tests for webViewRuntime(), which finds the runtime folder from a string value named "EBWebView"
 * under a registry client key. Each case writes that value into the per-user hive or into the
 * 32-bit view of the machine hive, builds version folders in a scratch directory, and checks which
 * folder the lookup returns. A folder counts only when EmbeddedBrowserWebView.dll sits under
 * EBWebView\x64 in it. A per-machine registration wins over a per-user one, but only while its
 * files exist, and a value that is not text yields nothing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "panel/webview_windows.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace webview_runtime_windows_test {

namespace fs = std::filesystem;

constexpr wchar_t clientKey[] = L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

struct registration {
    HKEY root;
    REGSAM view;
};
// The machine registration lives in the 32-bit registry view (KEY_WOW64_32KEY); the user one uses
// the default view.
const registration perMachine{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
const registration perUser{HKEY_CURRENT_USER, 0};

// Both registrations removed before and after each case.
class WebViewRuntime : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        // The result is ignored, so deleting a key that was never created does no harm.
        for (registration r : {perMachine, perUser}) RegDeleteKeyExW(r.root, clientKey, r.view, 0);
    }
    static void registerFolder(registration r, const fs::path& folder) {
        HKEY key = nullptr;
        // ASSERT_EQ inside a void helper returns from this helper only; the calling test goes on
        // and then fails its own checks.
        ASSERT_EQ(RegCreateKeyExW(r.root, clientKey, 0, nullptr, 0, KEY_WRITE | r.view, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::wstring value = folder.wstring();
        RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // A version folder with the runtime's library in its place.
    static fs::path runtimeIn(const fs::path& dir, const std::string& version) {
        fs::path folder = dir / pathFromUtf8(version);
        fs::create_directories(folder / L"EBWebView" / L"x64");
        std::ofstream(folder / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll") << "MZ";
        return folder;
    }
};

TEST_F(WebViewRuntime, NoRegistrationMeansNoRuntime) { EXPECT_TRUE(webViewRuntime().empty()); }

TEST_F(WebViewRuntime, FolderWithoutTheLibraryMeansNoRuntime) {
    testing::scratchDir dir;
    // The expected subfolders exist but the library file does not.
    fs::create_directories(dir.path() / L"131.0.2903.70" / L"EBWebView" / L"x64");
    registerFolder(perUser, dir.path() / L"131.0.2903.70");
    EXPECT_TRUE(webViewRuntime().empty());
}

TEST_F(WebViewRuntime, FoundPerUserAndPerMachineThePerMachineFirst) {
    testing::scratchDir dir;
    fs::path user = runtimeIn(dir.path(), "130.0.1.0");
    fs::path machine = runtimeIn(dir.path(), "131.0.2903.70");
    registerFolder(perUser, user);
    EXPECT_EQ(webViewRuntime(), user);
    // Adding the machine registration overrides the user one that was found just before.
    registerFolder(perMachine, machine);
    EXPECT_EQ(webViewRuntime(), machine);
    // A machine registration whose files are gone leaves the user's runtime.
    fs::remove_all(machine);
    EXPECT_EQ(webViewRuntime(), user);
}

TEST_F(WebViewRuntime, ValueThatIsNoTextMeansNoRuntime) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, clientKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD number = 131;
    // A REG_DWORD in place of the REG_SZ the lookup reads.
    RegSetValueExW(key, L"EBWebView", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    EXPECT_TRUE(webViewRuntime().empty());
}

}  // namespace webview_runtime_windows_test
}  // namespace kalmeo
