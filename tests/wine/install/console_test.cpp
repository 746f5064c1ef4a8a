// kalmeo.exe is a GUI program: its usage text and option errors must still reach
// the console it was started from.
#include <windows.h>

#include "install_support.hpp"

namespace {

using namespace wineinstall;

// Run in a console of its own: "-aide" and a wrong option must be read there.
TEST(KalmeoConsole, HelpAndOptionErrorsReachTheParentConsole) {
    fs::path record = consoleRecord();
    fs::create_directories(scratch());
    fs::remove(record);
    process child(exeDir() / L"kalmeo_install_tests.exe", L"--console");
    ASSERT_EQ(child.waitExit(60000), 0);
    std::ifstream in(record, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    EXPECT_NE(s.find("aide=0 Utilisation : kalmeo [options]"), std::string::npos) << s;
    EXPECT_NE(s.find("-mettre-a-jour"), std::string::npos) << s;
    EXPECT_NE(s.find("n'importe=2 option inconnue : -n'importe"), std::string::npos) << s;
}

}  // namespace

namespace wineinstall {

// A fresh console: kalmeo.exe writes into it, and its lines are read back.
int consoleChild() {
    fs::path record = consoleRecord();
    FreeConsole();
    if (!AllocConsole()) return 3;
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    std::wstring all;
    for (const wchar_t* option : {L"-aide", L"-n'importe"}) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(out, &info);
        SHORT from = info.dwCursorPosition.Y;
        process run(builtExe(), option);
        int status = run.waitExit(30000);
        GetConsoleScreenBufferInfo(out, &info);
        std::wstring lines;
        for (SHORT y = from; y <= info.dwCursorPosition.Y; ++y) {
            std::wstring line(info.dwSize.X, L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(out, line.data(), info.dwSize.X, COORD{0, y}, &read);
            line.resize(read);
            while (!line.empty() && line.back() == L' ') line.pop_back();
            lines += line + L"\n";
        }
        all += std::wstring(option + 1) + L"=" + std::to_wstring(status) + L" " + lines;
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, all.c_str(), static_cast<int>(all.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, all.c_str(), static_cast<int>(all.size()), utf8.data(), n, nullptr, nullptr);
    std::ofstream(record, std::ios::binary) << utf8;
    return 0;
}

}  // namespace wineinstall
