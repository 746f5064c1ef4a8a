#include "shell/entry.hpp"

namespace kalmeo {

entryPlan decideEntry(const entryFacts& f, const std::function<bool()>& acquireInstance) {
    entryPlan plan{entryAction::end, f.options};
    commandLine& o = plan.options;
    bool modeGiven = o.install || o.update || o.uninstall;
    if (f.packaged) {
        // The store installs, updates and removes a packaged app.
        if (modeGiven) return plan;
        // Started in the first minutes after boot: taken for the logon start.
        if (!o.logonStart && f.uptime < 300s) o.logonStart = true;
    }
    if (o.install) return plan.action = entryAction::install, plan;
    if (o.update) {
        if (f.installExists && !f.installed) plan.action = entryAction::update;
        return plan;
    }
    if (o.uninstall) return plan.action = entryAction::uninstall, plan;

    if (acquireInstance()) return plan.action = entryAction::runTray, plan;
    if (o.logonStart) return plan;
    // Said, rather than handed to an old copy that would not quit.
    if (o.afterInstall) return plan.action = entryAction::takeOverFailed, plan;
    if (!o.test && !f.installed) return plan.action = entryAction::runSetup, plan;
    plan.action = o.test ? entryAction::askTestBreak : entryAction::askSettings;
    return plan;
}

}  // namespace kalmeo
