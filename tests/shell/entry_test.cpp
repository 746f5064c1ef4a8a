/*
 * Checks decideEntry, which turns the command-line options and facts about this copy of the
 * program into an entry action. The first test builds one set of facts for each row of a table and
 * passes a callback that stands for the single-instance lock. The callback succeeds only when no
 * other instance runs. It also counts how often the lock is asked for. The second test probes the
 * uptime limit below which a packaged start counts as a logon start.
 */
#include <gtest/gtest.h>

#include "shell/entry.hpp"

namespace kalmeo {
namespace entry_test {

using enum entryAction;

// Maps one option word to its flag in a default commandLine. Any word not listed, including the
// empty one, sets no flag.
commandLine given(const std::string& option) {
    commandLine o;
    if (option == "test") o.test = true;
    if (option == "demarrage") o.logonStart = true;
    if (option == "apres-installation") o.afterInstall = true;
    if (option == "installer") o.install = true;
    if (option == "mettre-a-jour") o.update = true;
    if (option == "desinstaller") o.uninstall = true;
    return o;
}

TEST(Entry, EachModeOnEachKindOfMachine) {
    // Kinds of copy: a downloaded file alone, a downloaded file beside an existing install, the
    // installed copy itself, and a packaged app started late or just after boot.
    enum copy { downloaded, downloadedBesideInstall, installedCopy, packagedApp, packagedJustBooted };
    struct row {
        const char* option;
        copy where;
        bool otherRunning;
        entryAction action;
    } rows[] = {
        // No option: the tray program, or the running one opens its settings.
        {"", downloaded, false, runTray},
        {"", installedCopy, false, runTray},
        {"", installedCopy, true, askSettings},
        {"", downloadedBesideInstall, true, runSetup},
        {"", downloaded, true, runSetup},
        {"", packagedApp, true, askSettings},
        {"", packagedJustBooted, true, end},
        // A demonstration is asked of the running instance, wherever this copy lies.
        {"test", installedCopy, false, runTray},
        {"test", installedCopy, true, askTestBreak},
        {"test", downloaded, true, askTestBreak},
        // The logon start never shows anything beside a running instance.
        {"demarrage", installedCopy, false, runTray},
        {"demarrage", installedCopy, true, end},
        {"demarrage", downloaded, true, end},
        {"apres-installation", installedCopy, false, runTray},
        {"apres-installation", installedCopy, true, takeOverFailed},
        // The installation modes never take the lock.
        {"installer", downloaded, false, install},
        {"installer", downloaded, true, install},
        {"installer", installedCopy, true, install},
        {"installer", packagedApp, false, end},
        {"mettre-a-jour", downloadedBesideInstall, true, update},
        {"mettre-a-jour", downloadedBesideInstall, false, update},
        {"mettre-a-jour", downloaded, false, end},
        {"mettre-a-jour", installedCopy, true, end},
        {"mettre-a-jour", packagedApp, false, end},
        {"desinstaller", installedCopy, true, uninstall},
        {"desinstaller", downloaded, false, uninstall},
        {"desinstaller", packagedApp, true, end},
        {"desinstaller", packagedJustBooted, false, end},
    };
    for (const auto& r : rows) {
        entryFacts f;
        f.options = given(r.option);
        // Both packaged kinds count as installed. Only packagedJustBooted gets the short 120s
        // uptime, so only it can pass for a logon start. For example, downloadedBesideInstall has
        // installExists true but installed false.
        f.packaged = r.where == packagedApp || r.where == packagedJustBooted;
        f.uptime = r.where == packagedJustBooted ? 120s : 3600s;
        f.installed = r.where == installedCopy || f.packaged;
        f.installExists = r.where != downloaded;
        // asked counts the lock attempts made by decideEntry. The lambda returns true, meaning the
        // lock was taken, exactly when the row has no other instance running.
        int asked = 0;
        entryPlan plan = decideEntry(f, [&] {
            ++asked;
            return !r.otherRunning;
        });
        // Labels a failing row by its option, copy kind and other-instance flag, since the table
        // has no row names.
        std::string what = std::string(r.option) + " / copy " + std::to_string(r.where) + " / other " +
                           std::to_string(r.otherRunning);
        EXPECT_EQ(plan.action, r.action) << what;
        // Install, update and uninstall must decide without touching the lock. Every other mode
        // must try it exactly once.
        bool mode = f.options.install || f.options.update || f.options.uninstall;
        EXPECT_EQ(asked, mode ? 0 : 1) << what << ": the lock is taken on the way to the tray program only";
    }
}

// A packaged start below 300s of uptime is treated as a logon start. 299s sets logonStart and 300s
// does not.
TEST(Entry, PackagedStartSoonAfterBootIsALogonStart) {
    entryFacts f;
    f.packaged = f.installed = f.installExists = true;
    f.uptime = 299s;
    entryPlan plan = decideEntry(f, [] { return true; });
    EXPECT_EQ(plan.action, runTray);
    EXPECT_TRUE(plan.options.logonStart) << "no greeting";
    f.uptime = 300s;
    EXPECT_FALSE(decideEntry(f, [] { return true; }).options.logonStart);
    // Even a very short uptime does not mark a start as a logon start unless the process is
    // packaged.
    f.packaged = false;
    f.uptime = 10s;
    EXPECT_FALSE(decideEntry(f, [] { return true; }).options.logonStart) << "only a packaged process";
}

}  // namespace entry_test
}  // namespace kalmeo
