#pragma once
// The quiz of one break: the question on screen with its shuffled choices, the
// answers, the feedback delays and the "passer" challenge (three right answers
// end the break, three wrong ones lose the challenge).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/time.hpp"
#include "content/questions.hpp"
#include "quiz/progress.hpp"

namespace kalmeo {

// A question as shown: at most four choices in a random order.
struct shownQuestion : Question {
    std::vector<std::string> choices;
    int answer = 0;  // index of the right answer in choices

    const std::string& choice(int i) const { return choices.at(static_cast<std::size_t>(i)); }
};

// Orders the choices: the right one at a random place other than avoid (-1 for
// none), with up to three of the wrong ones in random order.
shownQuestion shuffle(int avoid, const Question& q);

using questionSource = std::function<std::optional<Question>()>;

struct cheerLine {
    std::string text;
    instant at;  // unset: there never was one
};

inline constexpr duration cheerLength = 6s;
inline constexpr duration wonChallengeLinger = 2500ms;  // the last feedback stays this long
inline constexpr duration quizMinimumLeft = 20s;        // a new question needs more time than this

// The wait after an answer before the next question.
duration feedbackDelay(bool right, bool withPicture);

struct quizSession {
    std::string mode;  // "pause" or "passer"
    audience who;      // whom the questions were chosen for: names the themes "pays" and "metier"
    questionSource next;
    std::optional<shownQuestion> cur;
    instant shownAt;
    int chosen = -1;  // -1 while cur is unanswered
    instant answeredAt;
    int asked = 0;
    int score = 0;
    bool done = false;
    instant doneAt;
    int wins = 0;
    int errors = 0;
    bool lost = false;
    instant lostAt;
    std::shared_ptr<Progress> progress;  // none records nothing
    cheerLine cheer;
    instant skipAt;           // set when the challenge is won: the break ends then
    std::vector<int> places;  // the right answer's index of every question shown

    bool asking() const { return !done && cur && chosen == -1; }
    bool right() const { return chosen >= 0 && cur && chosen == cur->answer; }
    bool challenging() const { return mode == "passer" && !lost && !skipAt.isSet(); }
    bool cheering(instant t) const { return cheer.at.isSet() && t < cheer.at + cheerLength; }

    // Makes q current, keeping the right answer off a place it held twice running.
    void show(instant t, const Question& q);
    // Scores an answer to cur; false when it is refused (nothing to answer, already
    // answered, or an index outside the shown choices).
    bool answer(int i, instant t);
    // Records the answer in the progress and sets the celebration.
    void track(bool counted, instant t);
    // After the feedback delay: the next question, or the end of the quiz when the
    // break is nearly over or no question comes.
    void advance(instant t, instant breakEnd);
};

// A missing session is never cheering.
inline bool cheering(const quizSession* s, instant t) { return s && s->cheering(t); }

}  // namespace kalmeo
