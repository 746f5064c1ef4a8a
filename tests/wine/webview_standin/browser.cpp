// The stand-in runtime's browser process: it holds a file of the user-data folder
// open for itself alone until the environment that started it is released (it
// sets the event named by the second argument) or its host ends (the process
// numbered by the third), then takes a moment to shut down before it lets the
// folder go.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    std::wstring folder = std::wstring(argv[1]) + L"\\EBWebView";
    CreateDirectoryW(argv[1], nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE held = CreateFileW((folder + L"\\verrou").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        // Said in the runtime's record, beside this program, as the runtime would log it.
        wchar_t self[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring record(self, n);
        record = record.substr(0, record.find_last_of(L'\\') + 1) + L"appels.txt";
        HANDLE out = CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        const char line[] = "le navigateur ne peut pas prendre le dossier\n";
        DWORD written = 0;
        if (out != INVALID_HANDLE_VALUE) {
            WriteFile(out, line, sizeof line - 1, &written, nullptr);
            CloseHandle(out);
        }
        return 3;
    }
    HANDLE ends[2] = {OpenEventW(SYNCHRONIZE, FALSE, argv[2]),
                      OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)))};
    if (ends[0] && ends[1]) WaitForMultipleObjects(2, ends, FALSE, INFINITE);
    // A browser writes its state before it ends.
    Sleep(1500);
    CloseHandle(held);
    return 0;
}
