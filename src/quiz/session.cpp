/*
 * Runs one break's quiz: show shuffles a question and remembers where its right answer went,
 * answer scores a choice and counts it toward the challenge, track reports it to the shared
 * progress, and advance moves on after the feedback delay.
 */
#include "quiz/session.hpp"

#include <algorithm>

#include "base/random.hpp"

namespace kalmeo {

// The first of q.Choices is the right one; up to three shuffled others fill the other places. When
// the random place equals avoid it moves 1 to n−1 places round: n = 4, a = 2 and a move of 2 give
// 0.
shownQuestion shuffle(int avoid, const Question& q) {
    shownQuestion s;
    static_cast<Question&>(s) = q;
    std::vector<std::string> wrong;
    if (q.Choices.size() > 1) wrong.assign(q.Choices.begin() + 1, q.Choices.end());
    shuffleInPlace(wrong);
    int n = std::min<int>(4, static_cast<int>(q.Choices.size()));
    int a = between(0, n - 1);
    if (a == avoid && n > 1) a = (a + between(0, n - 2) + 1) % n;
    s.answer = a;
    std::size_t w = 0;
    for (int i = 0; i < n; ++i) s.choices.push_back(i == a ? q.Choices.front() : wrong[w++]);
    return s;
}

duration feedbackDelay(bool right, bool withPicture) {
    duration d = right ? duration(3500ms) : duration(5s);
    if (withPicture) d += 3s;  // time to look at the picture
    return d;
}

void quizSession::show(instant t, const Question& q) {
    std::size_t n = places.size();
    int avoid = n >= 2 && places[n - 1] == places[n - 2] ? places[n - 1] : -1;
    cur = shuffle(avoid, q);
    shownAt = t;
    chosen = -1;
    places.push_back(cur->answer);
}

bool quizSession::answer(int i, instant t) {
    if (done || !cur || chosen != -1 || i < 0 || i >= static_cast<int>(cur->choices.size())) return false;
    // Read before this answer changes wins or errors, so the third win or the third loss still
    // counts.
    bool counted = challenging();
    chosen = i;
    answeredAt = t;
    ++asked;
    if (right()) {
        ++score;
        if (counted && ++wins >= 3) skipAt = t + wonChallengeLinger;
    } else if (counted && ++errors >= 3) {
        lost = true;
        lostAt = t;
    }
    track(counted, t);
    return true;
}

void quizSession::track(bool counted, instant t) {
    if (!progress || !cur) return;
    gains g = progress->recordAnswer(cur->Theme, right(), cur->hard(), t);
    // skipAt set here means this very answer won the challenge; its gains join the answer's,
    // keeping the higher level.
    if (counted && skipAt.isSet()) {
        gains c = progress->recordChallenge(t);
        g.badges.insert(g.badges.end(), c.badges.begin(), c.badges.end());
        g.level = std::max(g.level, c.level);
    }
    std::string line = g.text();
    if (!line.empty()) cheer = {std::move(line), t};
}

void quizSession::advance(instant t, instant breakEnd) {
    if (done || !cur || chosen == -1 || skipAt.isSet()) return;
    if (t - answeredAt < feedbackDelay(right(), shownPictureFor(cur->Text) != nullptr)) return;
    if (breakEnd - t > quizMinimumLeft && next) {
        if (auto q = next()) {
            show(t, *q);
            return;
        }
    }
    done = true;
    doneAt = t;
}

}  // namespace kalmeo
