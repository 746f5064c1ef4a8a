#pragma once
// What a start of kalmeo.exe turns into, from its command line and what it finds
// on the machine: an installer, an updater, an uninstaller, the tray program,
// the first-run setup window, or a request handed to the running instance.
#include <functional>

#include "base/time.hpp"
#include "shell/options.hpp"

namespace kalmeo {

struct entryFacts {
    commandLine options;
    bool packaged = false;
    duration uptime{};          // since the system started
    bool installed = false;     // this process is the installed copy
    bool installExists = false;
};

enum class entryAction {
    end,             // nothing to do
    install,         // "installer"
    update,          // "mettre-a-jour"
    uninstall,       // "desinstaller"
    runTray,         // the tray program, holding the single-instance lock
    runSetup,        // the first-run setup window beside the running instance
    askTestBreak,    // the running instance shows a demonstration break
    askSettings,     // the running instance opens its settings
    takeOverFailed,  // a freshly installed copy found the old one still there
};

struct entryPlan {
    entryAction action = entryAction::end;
    commandLine options;  // as the tray program should take them
    bool operator==(const entryPlan&) const = default;
};

// acquireInstance takes the single-instance lock and says whether it got it; it
// is asked only on the way to the tray program.
entryPlan decideEntry(const entryFacts& facts, const std::function<bool()>& acquireInstance);

}  // namespace kalmeo
