#include "journal/rhythm_recorder.hpp"

#include <algorithm>

#include "base/dates.hpp"

namespace kalmeo {

namespace {

// Observations further apart than this mean the computer slept or the program was
// held up: the use before and after is not one stretch.
constexpr duration observationGap = 2min;

std::int64_t minuteOf(instant t) {
    std::int64_t s = t.unixSeconds();
    return s >= 0 ? s / 60 : -((-s + 59) / 60);
}

std::int64_t roundedSeconds(duration d) { return (d + 500ms) / 1s; }

}  // namespace

DayFigures& rhythmRecorder::on(instant t) { return changes_[dayText(localDay(t))]; }

void rhythmRecorder::endStretch() {
    stretchStart_ = instant();
    stretchMinutes_ = 0;
}

void rhythmRecorder::endAbsence(instant end) {
    on(awayStart_).RestSeconds += roundedSeconds(std::max(end - awayStart_, duration(0)));
    awayStart_ = instant();
}

void rhythmRecorder::observe(instant t, duration idle, bool absent) {
    if (!lastSeen_.isSet() || t - lastSeen_ > observationGap || t < lastSeen_) {
        if (awayStart_.isSet()) endAbsence(lastSeen_);
        endStretch();
        countFrom_ = t;
    }
    lastSeen_ = t;
    instant input = t - std::max(idle, duration(0));
    if (absent) {
        if (!awayStart_.isSet()) {
            // The absence began with the last input, though not before we were watching.
            awayStart_ = std::max(input, countFrom_);
            ++on(awayStart_).Absences;
            endStretch();
        }
        awaySeen_ = t;
        return;
    }
    if (awayStart_.isSet()) endAbsence(std::clamp(input, awaySeen_, t));
    if (input < countFrom_ || input <= lastInput_) return;
    lastInput_ = input;
    if (std::int64_t minute = minuteOf(input); minute > lastMinute_) {
        lastMinute_ = minute;
        ++on(input).ActiveMinutes;
    }
    if (!stretchStart_.isSet()) stretchStart_ = input;
    if (std::int64_t minutes = (input - stretchStart_) / 1min; minutes > stretchMinutes_) {
        stretchMinutes_ = minutes;
        DayFigures& d = on(stretchStart_);
        d.LongestStretchMinutes = std::max(d.LongestStretchMinutes, minutes);
    }
}

void rhythmRecorder::breakEnded(instant t, const endedBreak& b) {
    DayFigures& d = on(b.start);
    switch (b.outcome) {
        case breakOutcome::taken:
            ++d.Taken;
            endStretch();
            break;
        case breakOutcome::skipped:
            ++d.Skipped;
            break;
        case breakOutcome::emergencyExit:
            ++d.EmergencyExits;
            break;
        case breakOutcome::postponed:
            ++d.Postponed;
            break;
        case breakOutcome::interrupted:
            break;
    }
    d.RestSeconds += roundedSeconds(std::max(b.rested, duration(0)));
    d.Answers += b.answers;
    d.RightAnswers += b.rightAnswers;
    // Keys and mouse during the break are not use of the computer.
    lastSeen_ = t;
    countFrom_ = t;
}

void rhythmRecorder::postponed(instant t) { ++on(t).Postponed; }

void rhythmRecorder::meetingHold(instant t) { ++on(t).MeetingHolds; }

void rhythmRecorder::stop(instant t) {
    if (awayStart_.isSet()) endAbsence(t);
}

journalWrite rhythmRecorder::flush(duration wait) {
    if (changes_.empty()) return journalWrite::saved;
    journalWrite w = addToJournal(file_, changes_, wait);
    if (w == journalWrite::saved) {
        changes_.clear();
    } else {
        // A file that stays out of reach for a long time: memory stays bounded too.
        while (changes_.size() > journalDays) changes_.erase(changes_.begin());
    }
    return w;
}

}  // namespace kalmeo
