// kalmeo.exe: installer, updater, uninstaller, first-run setup, or the tray
// application with its hand-over to the one already running.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "content/content_tables.hpp"
#include "install/install_ops.hpp"
#include "install/integration_windows.hpp"
#include "render/gdiplus_painter_windows.hpp"
#include "render/ico.hpp"
#include "shell/console_windows.hpp"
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

// How long the first start of a freshly installed copy waits for the copy it replaces.
constexpr auto takeOverLimit = std::chrono::seconds(20);

// Installs (or updates in place) and starts the installed copy. The running copy
// is closed only once the new one is made and checked, and comes back on failure.
void installAndLaunch(integrationPort& sys, const installLayout& where, bool desktop, bool autostart,
                      const std::string& failure) {
    auto done = installApp(sys, where, appIconICO(), desktop, autostart, closeRunningInstance);
    if (done) done = launchInstalled(sys, where);
    if (!done) win32::messageBox("Kalmeo", failure + done.message());
}

void uninstall(integrationPort& sys, const installLayout& where) {
    closeRunningInstance();
    uninstallReport report = uninstallApp(sys, where);
    // The farewell comes first: the removal must not start while this process,
    // which holds its own executable, still waits for the user.
    win32::messageBox("Kalmeo", farewellText(report));
    if (auto started = removeFoldersLater(sys, where, report); !started)
        win32::messageBox("Kalmeo", "Kalmeo n'a pas pu supprimer ses dossiers (" + started.message() +
                                        ") : tu peux le faire toi-même.");
}

// The installed copy could not start because the one it replaces never ended.
void sayTakeOverFailed(integrationPort& sys) {
    std::string text = "La nouvelle version de Kalmeo n'a pas pu démarrer : l'ancienne ne s'est pas fermée à temps.";
    text += sys.autostartEnabled() ? "\n\nElle démarrera à ta prochaine ouverture de session."
                                   : "\n\nRelance-la depuis le menu Démarrer.";
    win32::messageBox("Kalmeo", text);
}

int runTray(const commandLine& o) {
    win32::enableDPIAwareness();
    if (auto started = startGdiplus(); !started) {
        printError(started.message() + "\n");
        return 1;
    }
    // Inconsistent built-in content is a fault of this build: it must not run.
    if (auto content = contentReady(); !content) {
        printError(content.message() + "\n");
        win32::messageBox("Kalmeo", content.message());
        return 1;
    }
    return runTrayApp(o.test, !o.logonStart, o.afterInstall);
}

}  // namespace

int main() {
    parsedCommandLine parsed = parseCommandLine(arguments());
    if (parsed.result == parsedCommandLine::help) {
        printError(usageText());
        return 0;
    }
    if (parsed.result == parsedCommandLine::bad) {
        printError(parsed.message + "\n" + usageText());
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
        // The instance being replaced needs a moment to quit.
        return facts.options.afterInstall ? acquireAfterInstall(takeOverLimit) : acquireSingleInstance();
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
        case entryAction::uninstall:
            uninstall(sys, where);
            return 0;
        case entryAction::takeOverFailed:
            sayTakeOverFailed(sys);
            return 0;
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
