/*
 * Adapts the install operations to the settings server's installSystem interface, holding the
 * integration port by reference and the layout by value. Each query or action forwards to the
 * install functions with the same port and layout, so the panel's answers match what App::start
 * sees. The browser callback is the only way this object opens a page.
 */
#pragma once
// The settings server's view of the installation, served by the install
// operations over the system's integration layer.
#include <functional>

#include "install/install_ops.hpp"
#include "panel/install_system.hpp"
#include "render/ico.hpp"

namespace kalmeo {

class appInstallSystem final : public installSystem {
public:
    using browser = std::function<void(const std::string&)>;
    // The integration port is held by reference and must outlive this object.
    appInstallSystem(integrationPort& sys, installLayout where, bool packaged, browser open)
        : sys_(sys), where_(std::move(where)), packaged_(packaged), open_(std::move(open)) {}

    bool packaged() override { return packaged_; }
    bool isInstalled() override { return kalmeo::isInstalled(sys_, where_, packaged_); }
    bool installExists() override { return kalmeo::installExists(where_); }
    bool desktopShortcutExists() override;
    std::filesystem::path installedExe() override { return where_.exe(); }
    result<void> installApp(bool desktop, bool autostart,
                            const std::function<std::filesystem::path()>& closeRunning) override {
        // The application's own icon goes into the installation.
        return kalmeo::installApp(sys_, where_, appIconICO(), desktop, autostart, closeRunning);
    }
    result<void> launchInstalled() override { return kalmeo::launchInstalled(sys_, where_); }
    // The process quits a moment later; the removal's later attempts outlast it.
    void uninstallApp() override { (void)removeFoldersLater(sys_, where_, kalmeo::uninstallApp(sys_, where_)); }
    void setAutostartFor(const std::filesystem::path& exe, bool on) override { sys_.setAutostartFor(exe, on); }
    // Opens through the callback given at construction, not the integration port.
    void openInBrowser(const std::string& url) override { open_(url); }

private:
    integrationPort& sys_;
    installLayout where_;
    bool packaged_;
    browser open_;
};

}  // namespace kalmeo
