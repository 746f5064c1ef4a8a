/*
 * Reports whether the desktop shortcut exists; an error counts as absent.
 */
#include "shell/app_install_system.hpp"

namespace kalmeo {

bool appInstallSystem::desktopShortcutExists() {
    std::error_code ec;
    return std::filesystem::exists(sys_.desktopShortcut(), ec);
}

}  // namespace kalmeo
