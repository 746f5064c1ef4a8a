#pragma once
// The platform-free state of one running break, driven by a given clock.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time.hpp"
#include "content/card.hpp"
#include "render/backdrop.hpp"
#include "quiz/session.hpp"

namespace kalmeo {

enum breakPhase : int {
    fadingIn = 0,   // 0.6 s
    showing = 1,
    fadingOut = 2,  // 0.45 s, then the break is over
};

inline constexpr double fullOpacity = 0.965;

// How long Escape must be held to leave a break: when skipping is allowed, and
// as the emergency exit when it is not.
inline constexpr duration skipHold = std::chrono::seconds(2);
inline constexpr duration emergencyHold = std::chrono::seconds(10);
inline constexpr duration escapeHold(bool allowSkip) { return allowSkip ? skipHold : emergencyHold; }

// One stop of the character: from `at` on it stands in the left (−1) or right
// (+1) margin, shifted by jitter (in [−1, 1)) of the free room.
struct stagePos {
    instant at;
    int side = 1;
    float jitter = 0;
};

struct poseAt {
    std::string_view name;  // "assets/poses/" + name + ".png"
    instant since;          // when this pose began; the hop runs just after it
};

struct placeAt {
    stagePos stop;
    int index = 0;
};

// What ended a break, once its fade-out began.
enum class breakEnding {
    none,       // still running
    timeUp,     // on its own, at the end of its time
    skipped,    // Escape held while skipping is allowed
    emergency,  // Escape held for the emergency exit, skipping being off
    quizWon,    // the quiz's challenge was won
    postponed,  // R
};

struct stepResult {
    bool done = false;
    double opacity = 0;
};

struct breakState {
    instant start;
    instant end;
    Card card;
    breakPhase phase = fadingIn;
    instant phaseStart;
    instant escDownAt;
    instant escUpAt;
    bool canSnooze = false;
    instant snoozedAt;
    std::shared_ptr<quizSession> quiz;  // none: the break shows its card
    bool character = false;
    bool landscape = false;
    std::shared_ptr<const backdropSource> bg;  // the photo of an "images" break; none: the built-in one
    std::vector<stagePos> stagePlan;  // made with the break, fixed for its length
    audience who;  // whom the break speaks to
    bool daytime = false;
    breakEnding ending = breakEnding::none;

    void escPress(instant now);
    void escRelease(instant now) { escUpAt = now; }
    bool requestSnooze(instant now);
    stepResult step(instant now, bool allowSkip);
    bool holdingEsc() const { return escDownAt.isSet(); }

    // Starts the quiz for the modes "pause" and "passer" when next finds a question.
    void startQuiz(const std::string& mode, questionSource next);
    // An answer key; true when the answer was taken (the screen must be repainted).
    bool answer(int choice, instant now);
    // Moves the quiz on once the feedback of the last answer has been seen.
    void advanceQuiz(instant now);

    // The character's pose and when it began.
    poseAt pose(instant now) const;
    const std::vector<stagePos>& stage() const { return stagePlan; }
    // The current stop and its index in the plan.
    placeAt place(instant now) const;
    // Whether the character moves now (rising, sinking or hopping).
    bool animating(instant now) const;
    // Vertical offset of a character of the given height, positive downwards.
    float characterOffset(instant now, float height) const;
    // The illustration of the moment: the card's, or the answered question's.
    std::optional<picture> shownPicture(instant now) const;
};

// A break for this audience, by day or by night at its place; without one, by the clock.
breakState newBreakState(instant now, duration length, Card card, const audience& who = {});

// The character's plan of stops for a break: one at the start, then a change of
// side every 35 to 70 s, none in the last 15 s. Seeded by the start: the same
// break always gets the same plan.
std::vector<stagePos> stagePlanFor(instant start, instant end);

// elapsed / total, clamped to [0, 1].
double progress(duration elapsed, duration total);

}  // namespace kalmeo
