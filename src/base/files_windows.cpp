#include <windows.h>

#include "base/files.hpp"
#include "base/text.hpp"

namespace kalmeo {

// Readers share the file for deletion, so that a writer may rename over it while
// another thread reads it.
fileContent readFile(const std::filesystem::path& p) {
    HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // A folder where a data file should be holds no data: as if the file were missing.
        DWORD attributes = GetFileAttributesW(p.c_str());
        bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        bool missing = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || folder;
        return {missing ? readStatus::missing : readStatus::unreadable, {}};
    }
    fileContent out{readStatus::ok, {}};
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
            out = {readStatus::unreadable, {}};
            break;
        }
        if (got == 0) break;
        out.bytes.append(buf, got);
    }
    CloseHandle(h);
    return out;
}

unsigned long currentProcessId() { return GetCurrentProcessId(); }

result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A reader from elsewhere (an indexer, an antivirus) may hold the target for a
    // moment without sharing it: try again briefly before giving up.
    DWORD e = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        e = GetLastError();
        if (e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) break;
        Sleep(10);
    }
    return error{"renommage impossible vers " + pathToUtf8(to) + " (erreur " + std::to_string(e) + ")"};
}

}  // namespace kalmeo
