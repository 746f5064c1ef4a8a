#pragma once
// What the settings routes need from the installation layer of the platform:
// where the program runs from, installing and removing it, autostart of the
// installed copy and the default browser.
#include <filesystem>
#include <functional>
#include <string>

#include "base/result.hpp"

namespace kalmeo {

class installSystem {
public:
    virtual ~installSystem() = default;
    // The program runs as a packaged app, updated by the store.
    virtual bool packaged() = 0;
    // This copy runs from the installation directory (always true when packaged).
    virtual bool isInstalled() = 0;
    // The installed executable exists.
    virtual bool installExists() = 0;
    // The desktop shortcut's file exists.
    virtual bool desktopShortcutExists() = 0;
    virtual std::filesystem::path installedExe() = 0;
    // Installs or updates in place; the error's text is shown as it is.
    // closeRunning, when given, is called once everything that can be checked
    // has been, and gives the closed copy's executable, started again if the
    // installation then fails.
    virtual result<void> installApp(bool desktop, bool autostart,
                                    const std::function<std::filesystem::path()>& closeRunning) = 0;
    // Starts the installed copy without waiting for it.
    virtual result<void> launchInstalled() = 0;
    // Removes the installation and the data directory; reports nothing.
    virtual void uninstallApp() = 0;
    // Writes or removes the start at logon of the given executable.
    virtual void setAutostartFor(const std::filesystem::path& exe, bool on) = 0;
    virtual void openInBrowser(const std::string& url) = 0;
};

}  // namespace kalmeo
