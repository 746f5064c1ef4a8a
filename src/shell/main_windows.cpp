// kalmeo.exe: installer, updater, uninstaller, first-run setup, or the tray
// application with its hand-over to the one already running.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content/content_tables.hpp"
#include "install/install_ops.hpp"
#include "install/integration_windows.hpp"
#include "render/gdiplus_painter_windows.hpp"
#include "shell/entry.hpp"
#include "shell/main_window_windows.hpp"
#include "shell/options.hpp"
#include "shell/packaged_windows.hpp"
#include "shell/platform.hpp"
#include "shell/setup_windows.hpp"
#include "shell/single_instance_windows.hpp"
#include "shell/win32_layer_windows.hpp"

using namespace kalmeo;

namespace {

std::vector<std::string> arguments() {
    int n = 0;
    std::vector<std::string> out;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 1; i < n; ++i) out.push_back(win32::narrow(argv[i]));
        LocalFree(argv);
    }
    return out;
}

// Installs (or updates in place) and starts the installed copy.
void installAndLaunch(integrationPort& sys, const installLayout& where, bool desktop, bool autostart,
                      const std::string& failure) {
    closeRunningInstance();
    auto done = installApp(sys, where, desktop, autostart);
    if (done) done = launchInstalled(sys, where);
    if (!done) win32::messageBox("Kalmeo", failure + done.message());
}

int runTray(const commandLine& o) {
    win32::enableDPIAwareness();
    if (auto started = startGdiplus(); !started) {
        std::fprintf(stderr, "%s\n", started.message().c_str());
        return 1;
    }
    // Inconsistent built-in content is a fault of this build: it must not run.
    if (auto content = contentReady(); !content) {
        std::fprintf(stderr, "%s\n", content.message().c_str());
        win32::messageBox("Kalmeo", content.message());
        return 1;
    }
    return runTrayApp(o.test, !o.logonStart, o.afterInstall);
}

}  // namespace

int main() {
    parsedCommandLine parsed = parseCommandLine(arguments());
    if (parsed.result == parsedCommandLine::help) {
        std::fputs(usageText().c_str(), stderr);
        return 0;
    }
    if (parsed.result == parsedCommandLine::bad) {
        std::fprintf(stderr, "%s\n%s", parsed.message.c_str(), usageText().c_str());
        return 2;
    }

    win32Integration sys;
    installLayout where = userLayout();
    entryFacts facts;
    facts.options = parsed.options;
    facts.packaged = isPackaged();
    facts.uptime = std::chrono::milliseconds(GetTickCount64());
    facts.installed = isInstalled(sys, where, facts.packaged);
    facts.installExists = installExists(where);
    entryPlan plan = decideEntry(facts, [&] {
        bool owned = acquireSingleInstance();
        // The instance being replaced needs a moment to quit.
        for (int i = 0; !owned && facts.options.afterInstall && i < 50; ++i) {
            Sleep(200);
            owned = acquireSingleInstance();
        }
        return owned;
    });

    switch (plan.action) {
        case entryAction::install:
            installAndLaunch(sys, where, true, true, "Installation impossible : ");
            return 0;
        case entryAction::update: {
            std::error_code ec;
            bool desktop = std::filesystem::exists(sys.desktopShortcut(), ec);
            installAndLaunch(sys, where, desktop, sys.autostartEnabled(), "Mise à jour impossible : ");
            return 0;
        }
        case entryAction::uninstall: {
            closeRunningInstance();
            win32::messageBox("Kalmeo", farewellText(uninstallApp(sys, where)));
            return 0;
        }
        case entryAction::runSetup:
            runSetup();
            return 0;
        case entryAction::askTestBreak:
        case entryAction::askSettings:
            if (HWND other = runningInstance())
                PostMessageW(other, plan.action == entryAction::askTestBreak ? msgTestBreak : msgOpenSettings, 0, 0);
            return 0;
        case entryAction::runTray:
            return runTray(plan.options);
        case entryAction::end:
            return 0;
    }
    return 0;
}
