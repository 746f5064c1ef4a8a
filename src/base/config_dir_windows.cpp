/*
 * Puts the data directory in the user's roaming application data folder, or in the working
 * directory when the shell does not give that folder.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "base/config_dir.hpp"

namespace kalmeo {

std::filesystem::path configDir() {
    PWSTR folder = nullptr;
    std::filesystem::path dir = std::filesystem::path(L".");
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)) && folder)
        dir = std::filesystem::path(folder);
    CoTaskMemFree(folder);
    return dir / L"Kalmeo";
}

}  // namespace kalmeo
