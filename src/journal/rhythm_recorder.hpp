#pragma once
// What the program sees of the user's day, turned into the journal's figures: the
// ends of breaks, postponements, meeting holds, absences, and from the idle time
// read every second the active minutes and the stretches of use without a break.
// It lives on the window thread; what it cannot write at once waits in memory.
#include <cstdint>
#include <filesystem>

#include "base/time.hpp"
#include "journal/journal_store.hpp"

namespace kalmeo {

enum class breakOutcome {
    taken,          // to the end, or won by the quiz challenge
    skipped,        // Escape held
    emergencyExit,  // the long Escape hold while skipping is off
    postponed,      // R
    interrupted,    // the program quit during the break
};

struct endedBreak {
    instant start;
    duration rested{0};  // on the screen, until the break began to close
    breakOutcome outcome = breakOutcome::taken;
    int answers = 0;
    int rightAnswers = 0;
};

class rhythmRecorder {
public:
    explicit rhythmRecorder(std::filesystem::path file) : file_(std::move(file)) {}

    // Once a second outside breaks: the idle time read then, and whether the
    // schedule counted the user's absence as a break.
    void observe(instant t, duration idle, bool absent);
    // A break that was not the demonstration ended at t. Figures go to the day it began.
    void breakEnded(instant t, const endedBreak& b);
    // The coming break was postponed from the menu or the warning balloon.
    void postponed(instant t);
    // A due break waits for the end of a meeting.
    void meetingHold(instant t);
    // The program stops: an absence in progress ends now.
    void stop(instant t);

    // Writes what waits, for at most `wait` on the file's lock; what is not
    // written stays for the next call.
    journalWrite flush(duration wait);
    bool waiting() const { return !changes_.empty(); }

private:
    DayFigures& on(instant t);
    void endStretch();
    void endAbsence(instant end);

    std::filesystem::path file_;
    dayChanges changes_;

    instant lastSeen_;   // the previous observation, or the end of the latest break
    instant countFrom_;  // input before it is not counted: before the start, during a break, asleep
    instant lastInput_;
    std::int64_t lastMinute_ = INT64_MIN;  // the latest minute counted as active
    instant stretchStart_;                 // first input of the stretch of use running now
    std::int64_t stretchMinutes_ = 0;      // its length as already recorded
    instant awayStart_;                    // a counted absence runs since then
    instant awaySeen_;                     // its latest observation
};

}  // namespace kalmeo
