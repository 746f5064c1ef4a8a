#pragma once
// The one application object: schedule, tray, menu and the break in progress,
// written against the platform ports so that it runs the same under tests.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/chime.hpp"
#include "content/cards.hpp"
#include "install/install_ops.hpp"
#include "journal/rhythm_recorder.hpp"
#include "panel/settings_host.hpp"
#include "quiz/picker.hpp"
#include "quiz/progress.hpp"
#include "overlay/break_state.hpp"
#include "render/painter.hpp"
#include "scheduling/config.hpp"
#include "scheduling/scheduler.hpp"
#include "shell/platform.hpp"
#include "update/update_store.hpp"

namespace kalmeo {

// The windows and timers of a running break around its state.
struct Break {
    breakState state;
    std::vector<windowId> windows;
    bool hooked = false;
    windowId prevFg = 0;
    std::uint8_t alpha = 0;
    bool escShown = false;
    instant lastPaint;
    instant lastTop;
    bool demonstration = false;  // counts nowhere in the journal
};

// Tray events carried by the tray callback message.
enum trayEvent : int {
    trayLeftUp = 514,
    trayRightUp = 517,
    trayBalloonClicked = 1029,
};

// What started a break: the demonstration break cannot be postponed.
enum class breakKind { regular, demonstration };

// Menu command ids.
enum menuCommand : int {
    cmdNone = 0,
    cmdBreakNow = 1,
    cmdSnooze = 2,
    cmdSuspend = 3,
    cmdAutostart = 4,
    cmdSettings = 5,
    cmdLearn = 6,
    cmdQuit = 7,
    cmdRhythm = 8,
};

class App final : public settingsHost {
public:
    // updates may be null: no update checks.
    App(platformPorts ports, std::filesystem::path dataDir, updateStore* updates,
        std::function<instant()> clock = now);
    ~App();

    // Loads the configuration, repairs the autostart, draws the first interval,
    // greets or opens the panel, and shows the tooltip.
    void start(bool demonstration, bool greet, bool justInstalled = false);
    void tick();
    void onMessage(int message, int trayEvent = 0);
    void onResume();
    // The shell restarted: the icon comes back with the tooltip "Kalmeo".
    void onTaskbarCreated();
    void showMenu();
    void snoozeFromNotification();
    // previousForeground: the window to give the focus back to; 0 takes the current one.
    void startBreak(duration length, breakKind kind = breakKind::regular, windowId previousForeground = 0);
    void endBreak();
    void animate();
    // A key event during a break; true when the event is swallowed.
    bool onKey(bool down, int virtualKey);
    // Draws the running break into one window's painter; false when none runs.
    bool paint(painter& p, float width, float height, float scale);
    void quit();
    // Shows the settings panel at a fragment ("", "#apprendre" or "#rythme"), or brings the
    // open one forward.
    void openPanel(const std::string& fragment);
    void closePanel();

    // What the settings server asks of the application.
    bool autostartEnabled() override;
    void setAutostart(bool on) override;
    std::string statusText() override;
    void requestTestBreak() override;
    void quitSoon() override;
    // This is the running instance: there is no other to close.
    std::filesystem::path stopOtherInstance() override { return {}; }

    std::vector<menuEntry> menuEntries();
    const Break* runningBreak() const { return brk_.get(); }

    // The schedule as it stands: the next break, a postponement, a pause.
    instant nextBreak() const { return sched.next; }
    bool postponed() const { return sched.snoozed; }
    instant pausedUntil() const { return sched.pausedUntil; }
    const Config& config() const { return sched.cfg; }
    // A warning is shown and its click would postpone the break.
    bool warningShown() const { return warnPending; }
    // The quiz progress, loaded at the first break with a quiz; null before.
    std::shared_ptr<const Progress> quizProgress() const { return progress; }

    installLayout install;  // where the installed copy lives

private:
    Scheduler sched;
    cardPicker picker;
    quizPicker quizzes;
    std::shared_ptr<Progress> progress;
    std::string lastBackdrop;  // the photo of the previous break, not shown twice running
    bool warnPending = false;

    void updateTip();
    void notify(const std::string& title, const std::string& text);
    void play(chime which);
    std::string currentStatus();
    bool suspended(instant t) const { return t < sched.pausedUntil; }
    void invalidateAll();
    void keepOnTop(instant t);
    void saveRhythm(duration wait);

    platformPorts ports_;
    std::filesystem::path dataDir_;
    std::function<instant()> clock_;
    configWatcher watcher_;
    std::unique_ptr<Break> brk_;
    rhythmRecorder rhythm_;
    void hourlyJobs(instant t);
    // Stores the answers and history entries that found their files busy, if the
    // files are free now.
    void saveQuizRecords();

    updateStore* updates_;
    instant hourlyAt_;
    std::thread updateCheck_;
    std::string lastTip_;
    std::string panelUrl_;  // the settings server's address once started
    mutable std::mutex statusMutex_;
    std::string status_;
};

// The answer chosen by a key: 0 to 3, or -1 for a key that answers nothing.
int answerIndex(int virtualKey);

}  // namespace kalmeo
