/*
 * App runs the tray program on one window thread, driven by start, repeated calls to tick, and
 * messages, menu choices and key events from the platform ports. tick reloads an edited
 * configuration, retries saving quiz records and the journal, runs the hourly update check, and
 * acts on the scheduler's verdict: warn, hold or start a break. startBreak wraps the break state
 * in a Break with one overlay per monitor, a keyboard hook and an animation timer; animate steps
 * it and calls endBreak when it is done, which removes them and records the break in the journal.
 * While brk_ is set, tick leaves the schedule alone, and onKey and paint act on the break.
 */
#include "shell/app.hpp"

#include <algorithm>

#include "base/chime.hpp"
#include "base/text.hpp"
#include "install/install_paths.hpp"
#include "overlay/break_screen.hpp"
#include "quiz/history.hpp"
#include "render/backdrop_store.hpp"
#include "render/break_caches.hpp"
#include "render/fonts.hpp"

namespace kalmeo {

namespace {
// A demonstration break comes this long after start, with no warning before it.
constexpr duration demonstrationDelay = 3s;
// A break with nothing moving is still repainted this often.
constexpr duration stillRepaint = 250ms;
// How often the overlays are raised again and the foreground taken back.
constexpr duration topmostPeriod = 1s;
// The journal is written from the window thread: another writer holding its file
// never stalls the program longer than this; what waits is written at a later tick.
constexpr duration journalWait = 25ms;
// At quit there is no later tick to write what waits, so the journal gets a longer wait.
constexpr duration journalWaitAtQuit = 1s;

// The rest counts from the start to the moment the fade-out began, or to t, capped at the planned
// end: a break from 10:00 to 10:05 whose fade began at 10:03 rested 3 minutes; one closed at 10:06
// outside a fade rested min(10:06, 10:05) − 10:00 = 5 minutes.
endedBreak endedBreakOf(const breakState& s, instant t) {
    endedBreak b;
    b.start = s.start;
    instant closing = s.phase == fadingOut ? s.phaseStart : t;
    b.rested = std::min(closing, s.end) - s.start;
    switch (s.ending) {
        case breakEnding::timeUp:
        case breakEnding::quizWon:
            b.outcome = breakOutcome::taken;
            break;
        case breakEnding::skipped:
            b.outcome = breakOutcome::skipped;
            break;
        case breakEnding::emergency:
            b.outcome = breakOutcome::emergencyExit;
            break;
        case breakEnding::postponed:
            b.outcome = breakOutcome::postponed;
            break;
        case breakEnding::none:
            b.outcome = breakOutcome::interrupted;
            break;
    }
    // Answers are counted only when the break carried a quiz.
    if (s.quiz) {
        b.answers = s.quiz->asked;
        b.rightAnswers = s.quiz->score;
    }
    return b;
}
}  // namespace

// The three blocks, 49–52, 97–100 and 65–68, do not overlap; key 67 gives 67 − 65 = 2, the third
// answer.
int answerIndex(int key) {
    // The digits 1 to 4, the keypad's 1 to 4, then A to D.
    for (int first : {49, 97, 65})
        if (key >= first && key < first + 4) return key - first;
    return -1;
}

App::App(platformPorts ports, std::filesystem::path dataDir, updateStore* updates, std::function<instant()> clock)
    : ports_(ports),
      dataDir_(std::move(dataDir)),
      clock_(std::move(clock)),
      watcher_(configPath(dataDir_)),
      rhythm_(journalPath(dataDir_)),
      updates_(updates) {
    // The card and quiz pickers read the same clock as the application, so a test clock drives
    // them too.
    install = {installDir(), dataDir_};
    picker.clock = clock_;
    quizzes.nowFunc = clock_;
    // The window thread never waits for a file's lock: what finds a file busy is
    // kept in memory and saved at the next chance.
    quizzes.lockWait = duration(0);
}

App::~App() {
    // Quitting never waits on the network: a check still asking the site gives up.
    if (updateCheck_.joinable()) {
        // Asked to give up first, so the join only waits for the check to notice.
        updates_->abandonCheck();
        updateCheck_.join();
    }
}

// The busy hook is set after the configuration is read; the watcher's answer is dropped, since the
// configuration was just read.
void App::start(bool demonstration, bool greet, bool justInstalled) {
    sched.cfg = loadConfig(dataDir_);
    sched.busy = [this] { return ports_.system->inMeeting(); };
    watcher_.changed();
    bool packaged = ports_.system->packaged();
    bool installed = isInstalled(*ports_.integration, install, packaged);
    // The executable an update replaced, at every start until it is gone (the
    // copy that ran from it may have held it a while).
    std::error_code ec;
    std::filesystem::remove(install.previousExe(), ec);
    // Keeps the Run value pointing at this executable, unless this copy runs from
    // elsewhere while an installed one exists.
    if (!packaged && autostartEnabled() && (installed || !installExists(install))) setAutostart(true);
    ports_.tray->addTrayIcon();
    lastTip_.clear();
    instant t = clock_();
    // A demonstration start skips the interval: the break comes 3 s later, already counted as
    // warned.
    if (demonstration) {
        sched.next = t + demonstrationDelay;
        sched.warned = true;
        sched.testPending = true;
    } else {
        sched.reschedule(t);
        std::string status = upperFirst(sched.status(t, false));
        // Just installed wins over the rest; an uninstalled copy, or a greeting with no Job set,
        // opens the settings instead of a greeting notification.
        if (justInstalled) {
            notify("Kalmeo est installé", "Retrouve-le dans le menu Démarrer. " + status + ".");
        } else if (!installed || (greet && sched.cfg.Job.empty())) {
            ports_.system->post(msgOpenSettings);
        } else if (greet) {
            notify("Kalmeo veille sur toi", status + ". Clique sur l'icône pour les réglages.");
        }
    }
    updateTip();
}

// Quiz records are retried even during a break, but everything after the early return, scheduling
// included, waits until the break is over.
void App::tick() {
    instant t = clock_();
    if (watcher_.changed()) sched.setConfig(t, loadConfig(dataDir_));
    saveQuizRecords();
    if (brk_) return;
    hourlyJobs(t);
    duration idle = ports_.system->idleTime();
    tickResult r = sched.tick(t, idle);
    rhythm_.observe(t, idle, r.absence);
    // A meeting hold is written to the journal as well as announced.
    if (r.action == actHold) rhythm_.meetingHold(t);
    saveRhythm(journalWait);
    switch (r.action) {
        case actWarn: {
            std::string text = "Termine tranquillement ce que tu fais.";
            if (sched.canSnooze()) text += " Clique ici pour la reporter de 5 minutes.";
            notify("Pause dans " + humanDuration(r.length), text);
            // Makes a click on this notification postpone the break.
            warnPending = true;
            break;
        }
        case actStart:
            startBreak(r.length, r.demonstration ? breakKind::demonstration : breakKind::regular);
            // Returns at once: startBreak already updates the tooltip.
            return;
        case actHold:
            notify("Pause en attente", "Tu sembles en réunion ou en plein écran : la pause viendra une minute après.");
            warnPending = false;
            break;
        case actNothing:
            break;
    }
    updateTip();
}

void App::saveQuizRecords() {
    // Failures are dropped: what stays unsaved is tried again at the next tick.
    if (progress && progress->hasUnsaved()) (void)progress->saveUnsaved();
    if (quizzes.hasUnsaved()) (void)quizzes.save();
}

void App::hourlyJobs(instant t) {
    // With no update store nothing runs; otherwise the first tick runs the jobs, then at most one
    // run an hour.
    if (!updates_ || (hourlyAt_.isSet() && t - hourlyAt_ < 1h)) return;
    hourlyAt_ = t;
    // A packaged app is updated by its store.
    bool enabled = sched.cfg.CheckUpdates && !ports_.system->packaged();
    // The check runs in the background; what it finds is announced at a later run.
    if (updateCheck_.joinable()) updateCheck_.join();
    // The thread holds the store pointer, not the App, and reports only through the store.
    updateCheck_ = std::thread([store = updates_, t, enabled] { store->checkIfDue(t, enabled); });
    // The announcement comes from what earlier checks stored, not from the one just started.
    if (auto a = updates_->announcement(enabled)) notify(a->Title, a->Text);
}

void App::onMessage(int message, int event) {
    switch (message) {
        case msgTrayCallback:
            // Either button's release opens the same menu.
            if (event == trayLeftUp || event == trayRightUp) showMenu();
            if (event == trayBalloonClicked) snoozeFromNotification();
            break;
        case msgOpenSettings:
            openPanel("");
            break;
        case msgTestBreak:
            startBreak(demonstrationLength, breakKind::demonstration);
            break;
        case msgQuit:
            quit();
            break;
        default:
            break;
    }
}

void App::onResume() {
    // After a resume the interval is drawn again, unless a break is on screen.
    if (!brk_) sched.reschedule(clock_());
}

void App::onTaskbarCreated() {
    ports_.tray->addTrayIcon();
    // The new icon carries only "Kalmeo": the next tick sends the status again.
    lastTip_.clear();
}

// The second argument tells the scheduler a break is running.
std::string App::currentStatus() { return sched.status(clock_(), brk_ != nullptr); }

std::string App::statusText() {
    std::lock_guard lock(statusMutex_);
    return status_;
}

// The status is stored for statusText under the mutex; the tooltip is sent only when its text
// changed, and clearing lastTip_ forces the next send.
void App::updateTip() {
    std::string s = currentStatus();
    {
        std::lock_guard lock(statusMutex_);
        status_ = s;
    }
    std::string tip = "Kalmeo · " + s;
    if (tip == lastTip_) return;
    lastTip_ = tip;
    ports_.tray->setTip(tip);
}

void App::notify(const std::string& title, const std::string& text) { ports_.tray->notify(title, text); }

void App::play(chime which) {
    // The sound port may be absent: no chime then.
    if (ports_.sound) ports_.sound->play(chimeWav(which));
}

std::vector<menuEntry> App::menuEntries() {
    instant t = clock_();
    bool paused = suspended(t);
    std::vector<menuEntry> m;
    // The first entry shows the status under command id 0, so choosing it runs no command.
    m.push_back({upperFirst(sched.status(t, brk_ != nullptr)), 0, true});
    m.push_back({"", 0, false, false, true});
    m.push_back({"Faire une pause maintenant", cmdBreakNow});
    m.push_back({"Reporter la prochaine pause de 5 min", cmdSnooze,
                 !sched.canSnooze() || paused || brk_ || sched.outsideHours(t)});
    m.push_back({paused ? "Reprendre" : "Suspendre pendant 1 heure", cmdSuspend});
    m.push_back({"", 0, false, false, true});
    // A packaged copy gets an entry ending in "…": setAutostart opens the system's startup page
    // for it.
    if (ports_.system->packaged()) m.push_back({"Lancer au démarrage de Windows…", cmdAutostart});
    else m.push_back({"Lancer au démarrage de Windows", cmdAutostart, false, autostartEnabled()});
    m.push_back({"Apprendre avec Kalmeo…", cmdLearn});
    m.push_back({"Mon rythme…", cmdRhythm});
    m.push_back({"Réglages…", cmdSettings});
    m.push_back({"", 0, false, false, true});
    m.push_back({"Quitter", cmdQuit});
    return m;
}

void App::showMenu() {
    // The menu makes the hidden main window the foreground one: a break started
    // from it gives the focus back to the window the user was in before.
    windowId before = ports_.overlays->foregroundWindow();
    // Blocks until the menu closes; the time is read after it, when the choice was made.
    int chosen = ports_.tray->showMenu(menuEntries());
    instant t = clock_();
    switch (chosen) {
        case cmdBreakNow:
            startBreak(fromMinutes(sched.cfg.BreakMinutes), breakKind::regular, before);
            break;
        case cmdSnooze:
            // The journal records the postponement only when one was still allowed; the scheduler
            // is asked either way.
            if (sched.canSnooze()) rhythm_.postponed(t);
            sched.snooze(t);
            saveRhythm(journalWait);
            updateTip();
            break;
        case cmdSuspend:
            // The same entry toggles: resuming clears the pause and draws a new interval,
            // suspending sets the pause an hour ahead.
            if (suspended(t)) {
                sched.pausedUntil = instant();
                sched.reschedule(t);
            } else {
                sched.pausedUntil = t + 1h;
            }
            updateTip();
            break;
        case cmdAutostart:
            setAutostart(!autostartEnabled());
            break;
        case cmdSettings:
            openPanel("");
            break;
        case cmdLearn:
            openPanel("#apprendre");
            break;
        case cmdRhythm:
            openPanel("#rythme");
            break;
        case cmdQuit:
            quit();
            break;
        default:
            break;
    }
}

void App::snoozeFromNotification() {
    // A click counts only while its warning stands, with no break running and a postponement left;
    // clearing warnPending makes a second click do nothing.
    if (!warnPending || brk_ || !sched.canSnooze()) return;
    warnPending = false;
    instant t = clock_();
    sched.snooze(t);
    rhythm_.postponed(t);
    saveRhythm(journalWait);
    notify("Pause reportée de 5 minutes", upperFirst(currentStatus()) + ".");
    updateTip();
}

void App::startBreak(duration length, breakKind kind, windowId previousForeground) {
    // One break at a time: a call during a break does nothing.
    if (brk_) return;
    instant t = clock_();
    const Config& cfg = sched.cfg;
    auto b = std::make_unique<Break>();
    const audience who = audienceOf(cfg, t);
    b->state = newBreakState(t, length, picker.pick(cardChoiceOf(cfg), who.home), who);
    b->prevFg = previousForeground ? previousForeground : ports_.overlays->foregroundWindow();
    b->lastTop = t;
    b->state.character = cfg.Character;
    // Both decors paint a landscape; only "images" adds a photo, never the one shown last time.
    b->state.landscape = cfg.Decor == "paysage" || cfg.Decor == "images";
    if (cfg.Decor == "images") {
        if (auto bg = pickBackdrop(lastBackdrop, dataDir_)) {
            lastBackdrop = bg->id;
            b->state.bg = std::make_shared<const backdropSource>(std::move(*bg));
        }
    }
    // The quiz history's path is set at the first break.
    if (quizzes.store.empty()) quizzes.store = quizHistoryPath(dataDir_);
    // Progress is loaded once, at the first break whose quiz setting is not "non", and kept; the
    // level closure holds it weakly and answers 1 once it is gone.
    if (cfg.Quiz != "non" && !progress) {
        progress = std::make_shared<Progress>(loadProgress(progressPath(dataDir_)));
        progress->lockWait = duration(0);
    }
    if (progress) {
        std::weak_ptr<Progress> learner = progress;
        quizzes.level = [learner] {
            auto p = learner.lock();
            return p ? p->level() : 1;
        };
    }
    themeSet themes(cfg.QuizThemes->begin(), cfg.QuizThemes->end());
    b->state.startQuiz(cfg.Quiz, [this, themes, who] { return quizzes.pick(themes, who); });
    if (b->state.quiz) b->state.quiz->progress = progress;
    // Outside the working hours a postponed break would never come back.
    b->state.canSnooze = sched.canSnooze() && kind != breakKind::demonstration && !sched.outsideHours(t) &&
                         !sched.outsideHours(t + length + 5min);
    b->demonstration = kind == breakKind::demonstration;
    warnPending = false;
    // brk_ is set before the overlays exist, so paints they trigger see the break.
    brk_ = std::move(b);

    for (const auto& r : ports_.overlays->monitors()) {
        windowId w = ports_.overlays->createOverlay(r);
        if (w) brk_->windows.push_back(w);
    }
    // With no overlay created on any monitor the break is dropped and the next interval drawn.
    if (brk_->windows.empty()) {
        brk_.reset();
        sched.reschedule(t);
        return;
    }
    if (cfg.StartChime) play(chime::breakStart);
    brk_->hooked = ports_.overlays->installKeyboardHook();
    // The keyboard hook is installed before the first overlay takes the foreground.
    ports_.overlays->forceForeground(brk_->windows.front());
    ports_.overlays->startAnimationTimer();
    updateTip();
}

void App::endBreak() {
    if (!brk_) return;
    // Forget the break first: paints and key events from now on see none.
    std::unique_ptr<Break> b = std::move(brk_);
    ports_.overlays->stopAnimationTimer();
    if (b->hooked) ports_.overlays->removeKeyboardHook();
    for (windowId w : b->windows) ports_.overlays->destroyOverlay(w);
    // The window the user worked in gets the focus back.
    if (b->prevFg) ports_.overlays->restoreForeground(b->prevFg);
    // The windows and their painters are gone: the pictures, glyphs and scaled
    // copies of the break go too, so that the tray program stays small between breaks.
    releaseBreakCaches(overlayFonts());
    instant t = clock_();
    // Demonstration breaks stay out of the journal.
    if (!b->demonstration) {
        rhythm_.breakEnded(t, endedBreakOf(b->state, t));
        saveRhythm(journalWait);
    }
    // Only a break that ran its time rings: whoever ended it otherwise is at the screen.
    if (b->state.ending == breakEnding::timeUp && sched.cfg.EndChime) play(chime::breakEnd);
    // A set snoozedAt means the break was postponed from the overlay; the scheduler plans its
    // return.
    bool postponed = b->state.snoozedAt.isSet();
    sched.breakOver(t, postponed);
    if (postponed) notify("Pause reportée de 5 minutes", "Kalmeo revient dans 5 minutes.");
    updateTip();
}

void App::invalidateAll() {
    // Callers check brk_ first: this assumes a break is running.
    for (windowId w : brk_->windows) ports_.overlays->invalidate(w);
}

void App::keepOnTop(instant t) {
    brk_->lastTop = t;
    for (windowId w : brk_->windows) ports_.overlays->raiseTopmost(w);
    windowId fg = ports_.overlays->foregroundWindow();
    // Every overlay is raised; the foreground is taken back only when another window holds it.
    if (std::find(brk_->windows.begin(), brk_->windows.end(), fg) == brk_->windows.end())
        ports_.overlays->forceForeground(brk_->windows.front());
}

void App::animate() {
    // The timer stops itself once no break remains.
    if (!brk_) {
        ports_.overlays->stopAnimationTimer();
        return;
    }
    instant t = clock_();
    stepResult s = brk_->state.step(t, sched.cfg.AllowSkip);
    if (s.done) {
        endBreak();
        return;
    }
    // Opacity 0 to 1 becomes 0 to 255, truncated: 0.5 gives 127; windows are updated only when the
    // byte changes.
    auto alpha = static_cast<std::uint8_t>(s.opacity * 255);
    if (alpha != brk_->alpha) {
        brk_->alpha = alpha;
        for (windowId w : brk_->windows) ports_.overlays->setOpacity(w, alpha);
    }
    bool holding = brk_->state.holdingEsc();
    bool moving = holding || brk_->state.animating(t);
    // Repaints while something moves, when the Esc indicator appears or disappears, and otherwise
    // every 250 ms.
    if (moving || holding != brk_->escShown || t - brk_->lastPaint >= stillRepaint) {
        brk_->escShown = holding;
        brk_->lastPaint = t;
        invalidateAll();
    }
    // Not during the fade-out, so the focus can go back to the user's window.
    if (brk_->state.phase != fadingOut && t - brk_->lastTop >= topmostPeriod) keepOnTop(t);
}

bool App::onKey(bool down, int key) {
    if (!brk_) return false;
    instant t = clock_();
    constexpr int vkEscape = 27, vkLeftWin = 91, vkRightWin = 92, vkR = 82;
    // Esc, pressed and released, is always passed to the break state and swallowed, as are the
    // Windows keys.
    if (key == vkEscape) {
        if (down) {
            brk_->state.escPress(t);
        } else {
            brk_->state.escRelease(t);
        }
        return true;
    }
    if (key == vkLeftWin || key == vkRightWin) return true;
    bool taken = false;
    if (down && key == vkR) taken = brk_->state.requestSnooze(t);
    // answer is called even when R already took the press, since it comes first in the ||.
    if (int index = answerIndex(key); down && index >= 0) taken = brk_->state.answer(index, t) || taken;
    if (taken) invalidateAll();
    // Every other key press is swallowed during a break; releases pass through.
    return down;
}

bool App::paint(painter& p, float width, float height, float scale) {
    if (!brk_) return false;
    const instant now = clock_();
    // The window's painter keeps its pixels: only what changed is drawn again.
    p.frame([&](painter& q) { drawBreak(q, brk_->state, now, sched.cfg.AllowSkip, width, height, scale); });
    return true;
}

void App::saveRhythm(duration wait) {
    // Writes only when the journal has something waiting.
    if (rhythm_.waiting()) rhythm_.flush(wait);
}

void App::quit() {
    // The break is ended first so it reaches the journal before it stops and gets its final write.
    endBreak();
    saveQuizRecords();
    rhythm_.stop(clock_());
    saveRhythm(journalWaitAtQuit);
    closePanel();
    ports_.system->closeMainWindow();
}

void App::openPanel(const std::string& fragment) {
    panelSlot& slot = *ports_.panelState;
    // The claim keeps one panel at a time.
    if (!slot.claim()) {
        // One panel at a time: the open one comes forward, on the tab asked for.
        if (windowId w = slot.window()) ports_.panel->bringForward(w, fragment);
        return;
    }
    // The server starts once and its address is reused; a failed start releases the slot so a
    // later call can try again.
    if (panelUrl_.empty()) {
        auto started = ports_.panel->startServer(*this);
        if (!started) {
            slot.release();
            notify("Réglages indisponibles", started.message());
            return;
        }
        panelUrl_ = *started;
    }
    ports_.panel->openWindow(panelUrl_ + fragment, slot);
}

void App::closePanel() {
    if (windowId w = ports_.panelState->window()) ports_.panel->closeWindow(w);
}

bool App::autostartEnabled() { return ports_.integration->autostartEnabled(); }

void App::setAutostart(bool on) {
    // A packaged copy cannot write the Run value itself: the system's startup page opens instead.
    if (ports_.system->packaged()) {
        ports_.system->openInBrowser("ms-settings:startupapps");
        return;
    }
    std::filesystem::path exe = ports_.integration->runningExe();
    // With no known executable, switching on does nothing, while switching off still goes through.
    if (exe.empty() && on) return;
    ports_.integration->setAutostartFor(exe, on);
}

void App::requestTestBreak() { ports_.system->post(msgTestBreak); }

// The quit arrives through the message queue 600 ms later rather than at once.
void App::quitSoon() { ports_.system->postLater(msgQuit, 600ms); }

}  // namespace kalmeo
