/*
 * Checks the quiz played during a break: how breakState starts a quizSession, takes answers, shows
 * the next question after feedback, and ends the break early once a challenge is won. quizBreak
 * wraps a five-minute break with an in-memory Progress and a clock the tests advance. Its answer
 * picks the right or a wrong choice by index. Its stepUntilAsking steps the break in 100 ms ticks
 * until a question is being asked. Further tests cover the choice shuffle, feedback delays, the
 * celebration line and the gains text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "overlay/break_state.hpp"
#include "quiz/badges.hpp"
#include "quiz/session.hpp"
#include "quiz_fixtures.hpp"

namespace kalmeo {
namespace session_test {

using testing::plainQuestion;
using testing::plainQuestions;

// Every break in these tests starts at this fixed instant.
const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

struct quizBreak {
    breakState b = newBreakState(t0, 5min, Card{"mouvement", "Étire-toi.", ""});
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();  // in memory only
    instant t = t0;

    // The Progress is attached only if startQuiz accepted the mode and got a question, so quiz()
    // is valid only after a successful start.
    explicit quizBreak(const std::string& mode, questionSource next = plainQuestions()) {
        b.startQuiz(mode, std::move(next));
        if (b.quiz) b.quiz->progress = progress;
    }
    quizSession& quiz() { return *b.quiz; }

    // Answers the question on screen, wait after the current time.
    bool answer(bool right, duration wait = 2s) {
        t += wait;
        // A wrong answer takes the next index modulo 4, which relies on the four choices of plain
        // questions.
        int i = right ? quiz().cur->answer : (quiz().cur->answer + 1) % 4;
        return b.answer(i, t);
    }
    void stepUntilAsking() {
        // The cap of 1000 ticks bounds the loop at 100 s of simulated time. The loop also stops
        // once the quiz is done or the break is fading out.
        for (int k = 0; k < 1000 && !quiz().asking() && !quiz().done && b.phase != fadingOut; ++k) {
            t += 100ms;
            b.step(t, true);
        }
    }
};

// Only the exact lowercase modes pause and passer start a quiz, and only when the source yields a
// first question. A started quiz asks it at once at t0 and records one answer place.
TEST(QuizSession, StartNeedsAQuizModeAndAQuestion) {
    struct row {
        std::string mode;
        bool withQuestion;
        bool started;
    };
    for (const row& r : {row{"pause", true, true}, row{"passer", true, true}, row{"non", true, false},
                         row{"Pause", true, false}, row{"passer", false, false}, row{"", true, false}}) {
        testing::preparedSource src;
        if (r.withQuestion) src.left->push_back(plainQuestion(1));
        breakState b = newBreakState(t0, 5min, Card{});
        b.startQuiz(r.mode, src.source());
        EXPECT_EQ(b.quiz != nullptr, r.started) << r.mode;
        if (b.quiz) {
            EXPECT_EQ(b.quiz->mode, r.mode);
            EXPECT_EQ(b.quiz->shownAt, t0);
            EXPECT_TRUE(b.quiz->asking());
            EXPECT_EQ(b.quiz->cur->Text, plainQuestion(1).Text);
            EXPECT_EQ(b.quiz->places.size(), 1u);
        }
    }
}

// In passer mode, three right answers win the challenge and three wrong ones lose it. Earlier
// wrong answers do not prevent a win. After a loss, right answers still raise score and Answered
// but no longer raise wins.
TEST(QuizSession, ChallengeSequences) {
    struct row {
        const char* name;
        std::vector<bool> answers;
        int wins, errors;
        bool lost, won;
    };
    const row rows[] = {
        {"three right", {true, true, true}, 3, 0, false, true},
        {"three wrong", {false, false, false}, 0, 3, true, false},
        {"two wrong then three right", {false, false, true, true, true}, 3, 2, false, true},
        {"lost, then right answers no longer count", {false, true, false, false, true, true, true}, 1, 3, true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        quizBreak q("passer");
        instant lastAnswer;
        for (bool right : r.answers) {
            q.stepUntilAsking();
            ASSERT_TRUE(q.answer(right));
            lastAnswer = q.t;
        }
        auto& s = q.quiz();
        EXPECT_EQ(s.wins, r.wins);
        EXPECT_EQ(s.errors, r.errors);
        EXPECT_EQ(s.lost, r.lost);
        EXPECT_EQ(s.asked, static_cast<int>(r.answers.size()));
        EXPECT_EQ(s.score, static_cast<int>(std::count(r.answers.begin(), r.answers.end(), true)));
        EXPECT_EQ(q.progress->Answered, static_cast<std::int64_t>(r.answers.size()));
        EXPECT_EQ(q.progress->ChallengesWon, r.won ? 1 : 0);
        if (r.won) {
            // A win sets skipAt 2.5 s after the winning answer; the break fades out exactly then
            // and not a millisecond earlier.
            EXPECT_EQ(s.skipAt, lastAnswer + 2500ms);
            EXPECT_FALSE(s.challenging());
            // The break ends at skipAt, minutes before its time is up.
            q.b.step(s.skipAt - 1ms, true);
            EXPECT_NE(q.b.phase, fadingOut);
            EXPECT_FALSE(s.done) << "no next question while the won feedback shows";
            q.b.step(s.skipAt, true);
            EXPECT_EQ(q.b.phase, fadingOut);
            // skipAt lands more than four minutes before the five-minute end.
            EXPECT_LT(s.skipAt, q.b.end - 4min);
        } else {
            EXPECT_FALSE(s.skipAt.isSet());
        }
        if (r.lost) {
            EXPECT_FALSE(s.challenging());
            // Without a win, stepping 10 s past the last answer keeps the break running.
            q.b.step(q.t + 10s, true);
            EXPECT_NE(q.b.phase, fadingOut) << "a lost challenge does not end the break";
        }
    }
}

// lost turns true exactly at the third wrong answer, and lostAt equals that answer's time.
TEST(QuizSession, LostIsSetAtTheThirdWrongAnswer) {
    quizBreak q("passer");
    for (int k = 0; k < 3; ++k) {
        q.stepUntilAsking();
        EXPECT_FALSE(q.quiz().lost);
        ASSERT_TRUE(q.answer(false));
    }
    EXPECT_TRUE(q.quiz().lost);
    EXPECT_EQ(q.quiz().lostAt, q.quiz().answeredAt);
}

// In pause mode, six right answers raise only score. The break is still running at its end and
// fades out 1.5 s later.
TEST(QuizSession, PauseModeNeverCountsTheChallenge) {
    quizBreak q("pause");
    for (int k = 0; k < 6; ++k) {
        q.stepUntilAsking();
        ASSERT_TRUE(q.answer(true));
    }
    EXPECT_EQ(q.quiz().wins, 0);
    EXPECT_EQ(q.quiz().errors, 0);
    EXPECT_EQ(q.quiz().score, 6);
    EXPECT_FALSE(q.quiz().skipAt.isSet());
    EXPECT_EQ(q.progress->ChallengesWon, 0);
    q.b.step(q.b.end, true);
    EXPECT_NE(q.b.phase, fadingOut);
    q.b.step(q.b.end + 1500ms, true);
    EXPECT_EQ(q.b.phase, fadingOut);
}

// A break with no quiz refuses any answer. In each row, the refused answer must leave asked and
// Answered unchanged.
TEST(QuizSession, RefusedAnswers) {
    {
        breakState none = newBreakState(t0, 5min, Card{});
        EXPECT_FALSE(none.answer(0, t0 + 1s));
    }
    struct row {
        const char* name;
        std::function<void(quizBreak&)> prepare;
        int index;
        duration at;
    };
    // Refused cases: an index out of range, a second answer to the same question, an answer at or
    // after the break's end, an answer during the fade-out after a snooze, and an answer once the
    // quiz is done.
    const row rows[] = {
        {"negative index", [](quizBreak&) {}, -1, 5s},
        {"beyond the shown choices", [](quizBreak&) {}, 4, 5s},
        {"second answer", [](quizBreak& q) { q.b.answer(0, t0 + 2s); }, 1, 3s},
        {"at the break's end", [](quizBreak&) {}, 0, 5min},
        {"after the break's end", [](quizBreak&) {}, 0, 5min + 1s},
        {"during the fade-out", [](quizBreak& q) { q.b.snoozedAt = t0 + 1s; q.b.step(t0 + 2s, true); }, 0, 3s},
        {"quiz done", [](quizBreak& q) { q.quiz().done = true; }, 0, 3s},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        quizBreak q("passer");
        r.prepare(q);
        int askedBefore = q.quiz().asked;
        std::int64_t recordedBefore = q.progress->Answered;
        EXPECT_FALSE(q.b.answer(r.index, t0 + r.at));
        EXPECT_EQ(q.quiz().asked, askedBefore);
        EXPECT_EQ(q.progress->Answered, recordedBefore);
    }
}

// A two-choice question accepts only indices 0 and 1; refused keys leave the question still asked.
TEST(QuizSession, TwoChoiceQuestionRefusesTheThirdAndFourthKeys) {
    testing::preparedSource src;
    src.left->push_back({"culture", "Vrai ou faux ?", {"Vrai", "Faux"}, "C'est vrai.", ""});
    breakState b = newBreakState(t0, 5min, Card{});
    b.startQuiz("pause", src.source());
    ASSERT_TRUE(b.quiz);
    EXPECT_EQ(b.quiz->cur->choices.size(), 2u);
    EXPECT_FALSE(b.answer(2, t0 + 1s));
    EXPECT_FALSE(b.answer(3, t0 + 1s));
    EXPECT_TRUE(b.quiz->asking());
    EXPECT_TRUE(b.answer(1, t0 + 1s));
}

// Each shuffle of a six-choice question shows four distinct choices that include the right one.
// Over 2000 draws, every wrong choice appears, and with -1 the right one lands in each place about
// a quarter of the time.
TEST(QuizSession, ShuffleShowsFourOfSixChoicesWithTheRightOneAnywhere) {
    Question q{"culture", "Quel est le plus long fleuve de France ?",
               {"La Loire", "La Seine", "Le Rhône", "La Garonne", "La Dordogne", "La Meuse"}, "", ""};
    std::set<std::string> wrongSeen;
    std::map<int, int> places;
    for (int k = 0; k < 2000; ++k) {
        shownQuestion s = shuffle(-1, q);
        ASSERT_EQ(s.choices.size(), 4u);
        EXPECT_EQ(s.choice(s.answer), "La Loire");
        EXPECT_EQ(std::set<std::string>(s.choices.begin(), s.choices.end()).size(), 4u);
        for (int i = 0; i < 4; ++i)
            if (i != s.answer) wrongSeen.insert(s.choice(i));
        ++places[s.answer];
        // Choices keeps the full source list; only the shown choices are cut to four.
        EXPECT_EQ(s.Choices, q.Choices) << "the question itself is kept whole";
    }
    EXPECT_EQ(wrongSeen.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(places[i] / 2000.0, 0.25, 0.05) << i;
}

// Given place 1 to avoid, the right answer never lands there and spreads evenly over the other
// three places.
TEST(QuizSession, ShuffleAvoidsTheGivenPlaceEvenly) {
    Question q = plainQuestion(1);
    std::map<int, int> places;
    for (int k = 0; k < 3000; ++k) ++places[shuffle(1, q).answer];
    EXPECT_EQ(places.count(1), 0u);
    for (int i : {0, 2, 3}) EXPECT_NEAR(places[i] / 3000.0, 1.0 / 3, 0.05) << i;
}

// With places already holding 1 and 1, the next right answer is never placed at 1.
TEST(QuizSession, RightAnswerNeverSitsAtTheSamePlaceThreeTimesRunning) {
    for (int run = 0; run < 200; ++run) {
        quizSession s;
        s.places = {1, 1};
        s.show(t0, plainQuestion(3));
        EXPECT_NE(s.cur->answer, 1);
    }
    quizSession s;
    int runs = 0;
    // Over 3000 questions, places tracks every answer and never repeats one place three times
    // running, while pairs still occur often.
    for (int k = 0; k < 3000; ++k) {
        s.show(t0, plainQuestion(k));
        EXPECT_EQ(s.places.back(), s.cur->answer);
        std::size_t n = s.places.size();
        if (n >= 3) {
            EXPECT_FALSE(s.places[n - 1] == s.places[n - 2] && s.places[n - 2] == s.places[n - 3]);
        }
        if (n >= 2 && s.places[n - 1] == s.places[n - 2]) ++runs;
    }
    EXPECT_GT(runs, 300) << "two in a row remain allowed";
}

// Feedback lasts 3.5 s after a right answer and 5 s after a wrong one, plus 3 s when the question
// text is a key of pictures(). The next question appears exactly when the delay ends.
TEST(QuizSession, FeedbackDelays) {
    ASSERT_FALSE(pictures().empty());
    const std::string withPicture = pictures().begin()->first;
    struct row {
        bool picture, right;
        duration delay;
    };
    for (const row& r : {row{false, true, 3500ms}, row{false, false, 5s}, row{true, true, 6500ms},
                         row{true, false, 8s}}) {
        SCOPED_TRACE(std::string(r.picture ? "picture, " : "") + (r.right ? "right" : "wrong"));
        testing::preparedSource src;
        Question first = plainQuestion(1);
        if (r.picture) first.Text = withPicture;
        src.left->push_back(first);
        src.left->push_back(plainQuestion(2));
        quizBreak q("pause", src.source());
        ASSERT_TRUE(q.answer(r.right, 10s));
        instant answered = q.t;
        q.b.step(answered + r.delay - 1ms, true);
        EXPECT_EQ(q.quiz().cur->Text, first.Text);
        EXPECT_FALSE(q.quiz().asking());
        q.b.step(answered + r.delay, true);
        EXPECT_EQ(q.quiz().cur->Text, plainQuestion(2).Text);
        EXPECT_TRUE(q.quiz().asking());
        EXPECT_EQ(q.quiz().shownAt, answered + r.delay);
    }
}

TEST(QuizSession, NoNewQuestionWithTwentySecondsOrLessLeft) {
    struct row {
        bool right;
        bool nextComes;  // 3.5 s after a right answer 21.5 s remain; 5 s after a wrong one, exactly 20
    };
    for (const row& r : {row{true, true}, row{false, false}}) {
        quizBreak q("pause");
        // Answering 25 s before the end: a right answer's 3.5 s delay leaves 21.5 s, so another
        // question follows. A wrong answer's 5 s delay leaves exactly 20 s, so the quiz is done at
        // the moment the delay ends.
        instant at = q.b.end - 25s;
        ASSERT_TRUE(q.b.answer(r.right ? q.quiz().cur->answer : (q.quiz().cur->answer + 1) % 4, at));
        q.b.step(at + feedbackDelay(r.right, false), true);
        EXPECT_EQ(q.quiz().asking(), r.nextComes);
        EXPECT_EQ(q.quiz().done, !r.nextComes);
        if (!r.nextComes) {
            EXPECT_EQ(q.quiz().doneAt, at + 5s);
        }
    }
}

// After the only question, the source's second call yields nothing, so the quiz ends and takes no
// further answer.
TEST(QuizSession, EndsWhenTheSourceRunsDry) {
    testing::preparedSource src;
    src.left->push_back(plainQuestion(1));
    quizBreak q("pause", src.source());
    ASSERT_TRUE(q.answer(true));
    q.stepUntilAsking();
    EXPECT_TRUE(q.quiz().done);
    EXPECT_FALSE(q.b.answer(0, q.t + 1s));
    EXPECT_EQ(src.calls, 2);
}

// The first right answer unlocks premiere; cheering is true from that answer until just under 6 s
// later, and false for a null quiz.
TEST(QuizSession, FirstRightAnswerIsCelebratedForSixSeconds) {
    quizBreak q("pause");
    EXPECT_FALSE(cheering(q.b.quiz.get(), q.t));
    ASSERT_TRUE(q.answer(true));
    EXPECT_EQ(q.quiz().cheer.text, "Badge débloqué : Premier pas");
    EXPECT_EQ(q.quiz().cheer.at, q.t);
    EXPECT_TRUE(cheering(q.b.quiz.get(), q.t + 5999ms));
    EXPECT_FALSE(cheering(q.b.quiz.get(), q.t + 6s));
    EXPECT_FALSE(cheering(nullptr, q.t));
    q.stepUntilAsking();
    // A wrong answer that unlocks nothing leaves the previous cheer text in place.
    ASSERT_TRUE(q.answer(false));
    EXPECT_EQ(q.quiz().cheer.text, "Badge débloqué : Premier pas") << "nothing new: the last line stays";
}

// With no Progress attached, the quiz still scores but never sets a cheer.
TEST(QuizSession, SessionWithoutProgressRecordsNothing) {
    breakState b = newBreakState(t0, 5min, Card{});
    b.startQuiz("passer", plainQuestions());
    ASSERT_TRUE(b.quiz);
    EXPECT_TRUE(b.answer(b.quiz->cur->answer, t0 + 1s));
    EXPECT_EQ(b.quiz->score, 1);
    EXPECT_FALSE(b.quiz->cheer.at.isSet());
}

// Each row pairs a gains value, its badges and then its level, with the celebration text. No badge
// and level 0 give an empty string.
TEST(Gains, CelebrationText) {
    auto byId = [](std::string_view id) {
        for (const badge& b : badges())
            if (b.ID == id) return &b;
        return static_cast<const badge*>(nullptr);
    };
    struct row {
        gains g;
        const char* text;
    };
    const row rows[] = {
        {{{byId("dix")}, 0}, "Badge débloqué : Bien parti"},
        {{{byId("premiere"), byId("defi-1")}, 3}, "Badge débloqué : Premier pas (+1)  ·  niveau 3"},
        {{{byId("premiere"), byId("defi-1"), byId("niveau-5")}, 0}, "Badge débloqué : Premier pas (+2)"},
        {{{}, 4}, "Niveau 4 atteint !"},
        {{{}, 0}, ""},
    };
    for (const row& r : rows) EXPECT_EQ(r.g.text(), r.text);
}

}  // namespace session_test
}  // namespace kalmeo
