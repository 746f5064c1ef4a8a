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

#include "content/cards.hpp"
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
};

// Tray events carried by the tray callback message.
enum trayEvent : int {
    trayLeftUp = 514,
    trayRightUp = 517,
    trayBalloonClicked = 1029,
};

// Menu command ids.
enum menuCommand : int {
    cmdNone = 0,
    cmdBreakNow = 1,
    cmdSnooze = 2,
    cmdSuspend = 3,
    cmdQuit = 7,
};

class App {
public:
    // updates may be null: no update checks.
    App(platformPorts ports, std::filesystem::path dataDir, updateStore* updates,
        std::function<instant()> clock = now);
    ~App();

    // Loads the configuration, draws the first interval, greets and shows the tooltip.
    void start(bool demonstration, bool greet);
    void tick();
    void onMessage(int message, int trayEvent = 0);
    void onResume();
    void showMenu();
    void snoozeFromNotification();
    void startBreak(duration length);
    void endBreak();
    void animate();
    // A key event during a break; true when the event is swallowed.
    bool onKey(bool down, int virtualKey);
    // Draws the running break into one window's painter; false when none runs.
    bool paint(painter& p, float width, float height, float scale);
    void quit();

    std::string statusText() const;
    std::vector<menuEntry> menuEntries();
    const Break* runningBreak() const { return brk_.get(); }

    Scheduler sched;
    cardPicker picker;
    quizPicker quizzes;
    std::shared_ptr<Progress> progress;  // loaded at the first break with a quiz
    std::string lastBackdrop;            // the photo of the previous break, not shown twice running
    bool warnPending = false;

private:
    void updateTip();
    void notify(const std::string& title, const std::string& text);
    std::string currentStatus();
    bool suspended(instant t) const { return t < sched.pausedUntil; }
    void invalidateAll();
    void keepOnTop(instant t);

    platformPorts ports_;
    std::filesystem::path dataDir_;
    std::function<instant()> clock_;
    configWatcher watcher_;
    std::unique_ptr<Break> brk_;
    void hourlyJobs(instant t);

    updateStore* updates_;
    instant hourlyAt_;
    std::thread updateCheck_;
    std::string lastTip_;
    mutable std::mutex statusMutex_;
    std::string status_;
};

// The answer chosen by a key: 0 to 3, or -1 for a key that answers nothing.
int answerIndex(int virtualKey);

// "prochaine pause…" → "Prochaine pause…".
std::string upperFirst(std::string s);

}  // namespace kalmeo
