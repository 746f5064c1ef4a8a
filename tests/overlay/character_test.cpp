#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "overlay/character.hpp"
#include "render/recording_painter.hpp"
#include "render/sprite.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace character_test {

using test::recordingPainter;

const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

breakState plainBreak(std::string category = "proverbes", duration length = 5min, instant start = t0) {
    breakState b = newBreakState(start, length, Card{std::move(category), "Un texte.", ""});
    b.character = true;
    return b;
}

questionSource endless() {
    auto n = std::make_shared<int>(0);
    return [n] {
        ++*n;
        return std::optional<Question>(
            Question{"culture", "Question " + std::to_string(*n) + " ?", {"oui", "non", "peut-être"}, "Ainsi.", ""});
    };
}

// Answers "j" right or "f" wrong as soon as each question shows; the time of the last answer.
instant play(breakState& b, const std::string& answers, instant t = t0 + 4s) {
    for (char a : answers) {
        while (!b.quiz->asking()) b.step(t += 100ms, true);
        const int right = b.quiz->cur->answer;
        EXPECT_TRUE(b.answer(a == 'j' ? right : (right + 1) % 3, t));
    }
    return t;
}

TEST(Character, PosesWithoutQuiz) {
    struct poseCase {
        std::string category;
        duration at;
        std::string_view name;
        duration since;
    };
    for (const auto& c :
         {poseCase{"proverbes", 1s, "salut", 0s}, poseCase{"proverbes", 2999ms, "salut", 0s},
          poseCase{"proverbes", 3s, "presente", 3s}, poseCase{"mouvement", 10s, "chut", 3s},
          poseCase{"mouvement", 5min, "coeur", 5min}, poseCase{"citations", 5min + 1s, "coeur", 5min}}) {
        breakState b = plainBreak(c.category);
        const poseAt p = b.pose(t0 + c.at);
        EXPECT_EQ(p.name, c.name) << c.category << " " << c.at.count();
        EXPECT_EQ(p.since, t0 + c.since) << c.category << " " << c.at.count();
    }
}

TEST(Character, SulksWhileEscapeIsHeldThenGoesBackWithoutAHop) {
    breakState b = plainBreak();
    b.escPress(t0 + 20s);
    EXPECT_EQ(b.pose(t0 + 21s).name, "boude");
    EXPECT_EQ(b.pose(t0 + 21s).since, t0 + 20s);
    // The hop starts with the sulk.
    EXPECT_LT(b.characterOffset(t0 + 20s + 130ms, 300), -10);
    b.escRelease(t0 + 21s);
    b.step(t0 + 21s + 100ms, true);
    const poseAt back = b.pose(t0 + 21s + 100ms);
    EXPECT_EQ(back.name, "presente");
    EXPECT_EQ(back.since, t0 + 3s);
    EXPECT_FLOAT_EQ(b.characterOffset(t0 + 21s + 100ms, 300), 0);
}

TEST(Character, QuizPoses) {
    // Challenge: joie, pouce, then victoire for the winning answer.
    breakState challenge = plainBreak();
    challenge.startQuiz("passer", endless());
    EXPECT_EQ(challenge.pose(t0 + 5s).name, "reflexion");
    EXPECT_EQ(challenge.pose(t0 + 5s).since, t0 + 3s);  // shown at the start, thought after the greeting
    const std::vector<std::string_view> wins = {"joie", "pouce", "victoire"};
    std::string given;
    for (auto name : wins) {
        given += 'j';
        breakState b = plainBreak();
        b.startQuiz("passer", endless());
        const instant t = play(b, given);
        EXPECT_EQ(b.pose(t + 100ms).name, name) << given;
        EXPECT_EQ(b.pose(t + 100ms).since, t);
    }

    // "pause": successive right answers cycle through five poses.
    breakState pause = plainBreak();
    pause.startQuiz("pause", endless());
    const std::vector<std::string_view> cycle = {"joie", "pouce", "victoire", "cool", "paix", "joie"};
    instant t = t0 + 4s;
    for (auto name : cycle) {
        t = play(pause, "j", t);
        EXPECT_EQ(pause.pose(t + 100ms).name, name);
    }

    // A question shown later is thought about from its showing on.
    while (!pause.quiz->asking()) pause.step(t += 100ms, true);
    EXPECT_EQ(pause.pose(t + 1s).name, "reflexion");
    EXPECT_EQ(pause.pose(t + 1s).since, pause.quiz->shownAt);
}

TEST(Character, WrongAnswerIsBoredThenHasAnIdea) {
    breakState b = plainBreak();
    b.startQuiz("pause", endless());
    const instant t = play(b, "f");
    EXPECT_EQ(b.pose(t + 1499ms).name, "ennui");
    EXPECT_EQ(b.pose(t + 1499ms).since, t);
    const poseAt idea = b.pose(t + 1500ms);
    EXPECT_EQ(idea.name, "idee");
    EXPECT_EQ(idea.since, t + 1500ms);
    // The idea comes with a hop of its own.
    EXPECT_LT(b.characterOffset(t + 1500ms + 130ms, 100), -3.4f);
}

TEST(Character, CheeringAndDoneQuiz) {
    breakState b = plainBreak("mouvement");
    int served = 0;
    b.startQuiz("pause", [&served]() -> std::optional<Question> {
        if (served++ > 0) return std::nullopt;
        return Question{"culture", "Seule ?", {"oui", "non"}, "Oui.", ""};
    });
    instant t = play(b, "j");
    b.quiz->cheer = {"Niveau 2 atteint !", t};
    EXPECT_EQ(b.pose(t + 1s).name, "cool");
    EXPECT_EQ(b.pose(t + 1s).since, t);
    while (!b.quiz->done) b.step(t += 100ms, true);
    // Done after the cheer is over: back to the card's pose since the quiz ended.
    const poseAt after = b.pose(t + 7s);
    EXPECT_EQ(after.name, "chut");
    EXPECT_EQ(after.since, b.quiz->doneAt);
}

TEST(Character, StagePlanRules) {
    std::set<std::vector<int>> sidePatterns;
    std::set<std::int64_t> firstChanges;
    for (int i = 0; i < 40; ++i) {
        const instant start = t0 + std::chrono::seconds(i * 977) + std::chrono::nanoseconds(i * 13);
        breakState b = plainBreak("proverbes", 5min, start);
        const std::vector<stagePos> plan = b.stage();
        ASSERT_GE(plan.size(), 2u);
        EXPECT_EQ(plan.front().at, start);
        std::vector<int> sides;
        for (std::size_t k = 0; k < plan.size(); ++k) {
            EXPECT_TRUE(plan[k].side == -1 || plan[k].side == 1);
            EXPECT_GE(plan[k].jitter, -1.0f);
            EXPECT_LT(plan[k].jitter, 1.0f);
            sides.push_back(plan[k].side);
            if (k == 0) continue;
            EXPECT_EQ(plan[k].side, -plan[k - 1].side);
            const duration gap = plan[k].at - plan[k - 1].at;
            EXPECT_GE(gap, 35s);
            EXPECT_LT(gap, 70s);
            EXPECT_LE(plan[k].at, start + 4min + 45s);  // no change in the last 15 s
        }
        sidePatterns.insert(sides);
        firstChanges.insert((plan[1].at - start).count());
        // Asked again, on this state or on another with the same start: the same plan.
        EXPECT_EQ(b.stage().size(), plan.size());
        breakState twin = plainBreak("citations", 5min, start);
        const auto& again = twin.stage();
        ASSERT_EQ(again.size(), plan.size());
        for (std::size_t k = 0; k < plan.size(); ++k) {
            EXPECT_EQ(again[k].at, plan[k].at);
            EXPECT_EQ(again[k].side, plan[k].side);
            EXPECT_EQ(again[k].jitter, plan[k].jitter);
        }
    }
    // Random between breaks: both first sides occur and the changes fall at different times.
    EXPECT_GE(sidePatterns.size(), 2u);
    EXPECT_GE(firstChanges.size(), 30u);

    // A break shorter than 50 s keeps one stop.
    for (int i = 0; i < 10; ++i) {
        breakState b = plainBreak("proverbes", 49s, t0 + std::chrono::seconds(i));
        EXPECT_EQ(b.stage().size(), 1u);
    }
}

TEST(Character, PlaceAndOffsets) {
    breakState b = plainBreak();
    b.stagePlan = {{t0, -1, 0.5f}, {t0 + 40s, 1, -0.25f}, {t0 + 90s, -1, 0}};
    EXPECT_EQ(b.place(t0 - 1s).index, 0);
    EXPECT_EQ(b.place(t0 + 39s).index, 0);
    EXPECT_EQ(b.place(t0 + 40s).index, 1);
    EXPECT_EQ(b.place(t0 + 40s).stop.side, 1);
    EXPECT_EQ(b.place(t0 + 4min).index, 2);

    const float h = 300;
    struct offsetCase {
        duration at;
        float share;  // of the height
    };
    const float hop = -0.035f;  // the top of the hop, halfway through it
    for (const auto& c : {offsetCase{0s, 1}, offsetCase{400ms, 0.125f}, offsetCase{800ms, 0},
                          offsetCase{3s + 130ms, hop}, offsetCase{3s + 260ms, 0}, offsetCase{20s, 0},
                          offsetCase{40s - 200ms, (1 - 0.2f / 0.45f) * (1 - 0.2f / 0.45f)},
                          offsetCase{40s - 450ms, 0}, offsetCase{40s, 1}, offsetCase{40s + 400ms, 0.125f}})
        EXPECT_NEAR(b.characterOffset(t0 + c.at, h), c.share * h, 1e-3) << c.at.count();
    EXPECT_NEAR(b.characterOffset(t0 + 40s - 200ms, 1), 0.3086, 1e-3);
}

TEST(Character, Animating) {
    breakState b = plainBreak();
    b.stagePlan = {{t0, 1, 0}, {t0 + 40s, -1, 0}};
    for (auto [at, moving] : std::vector<std::pair<duration, bool>>{{0s, true},
                                                                      {799ms, true},
                                                                      {800ms, false},
                                                                      {2s, false},
                                                                      {3s, true},
                                                                      {3s + 259ms, true},
                                                                      {3s + 260ms, false},
                                                                      {39s, false},
                                                                      {40s - 449ms, true},
                                                                      {40s + 500ms, true}})
        EXPECT_EQ(b.animating(t0 + at), moving) << at.count();
    b.character = false;
    EXPECT_FALSE(b.animating(t0));
}

TEST(Character, StandsOnTheBottomEdgeAndIsMirroredOnTheRight) {
    sprite* pose = loadSprite("assets/poses/presente.png");
    ASSERT_NE(pose, nullptr);
    const float w = 1920, h = 1080, u = 1, e = 580;
    const float k = 400.0f / 335;  // 0.42 h is more than 400 u; the 552-pixel margin is wide enough
    // The picture holds more pixels than the 330 design pixels of its height.
    const float density = static_cast<float>(pose->img.height) / 330;
    const float ch = 330 * k, cw = static_cast<float>(pose->img.width) / density * k;
    const float m = e - 28;
    const float x = (m - cw) / 2 + (m - 360 * k) * 0.5f * 0.4f;
    for (int side : {-1, 1}) {
        breakState b = plainBreak();
        b.stagePlan = {{t0, side, 0.5f}};
        recordingPainter p;
        drawCharacter(p, b, t0 + 10s, w, h, u, e);
        ASSERT_EQ(p.calls.size(), 1u);
        const auto& c = p.calls[0];
        EXPECT_EQ(c.op, "image");
        EXPECT_EQ(c.pic, pose);
        EXPECT_EQ(c.colour, 0xFFFFFFFFu);
        EXPECT_NEAR(c.r.Y, h - ch, 1e-3);
        EXPECT_NEAR(c.r.H, ch, 1e-3);
        if (side < 0) {
            EXPECT_NEAR(c.r.X, x, 1e-3);
            EXPECT_NEAR(c.r.W, cw, 1e-3);
        } else {
            // Negative width: the mirror image of the left position.
            EXPECT_NEAR(c.r.X, w - x, 1e-3);
            EXPECT_NEAR(c.r.W, -cw, 1e-3);
        }
    }
    // Rising at the start: pushed down by its whole height.
    breakState b = plainBreak();
    recordingPainter rising;
    drawCharacter(rising, b, t0, w, h, u, e);
    ASSERT_EQ(rising.calls.size(), 1u);
    EXPECT_NEAR(rising.calls[0].r.Y, h, 1e-3);
}

TEST(Character, HiddenWhenTheMarginIsTooNarrow) {
    breakState b = plainBreak();
    for (auto [e, drawn] : std::vector<std::pair<float, bool>>{{120, false}, {228, true}, {200, false}}) {
        // k = (e − 44) / 360 here; drawn when 335 k reaches 150.
        recordingPainter p;
        drawCharacter(p, b, t0 + 10s, 1920, 1080, 1, e);
        EXPECT_EQ(p.calls.size(), drawn ? 1u : 0u) << e;
    }
}

// On a 4K screen at scale 2 the character stands about 790 pixels tall: its
// pictures are at least that tall, so it is never drawn enlarged.
TEST(Character, PicturesAreLargeEnoughForA4KScreen) {
    breakState b = plainBreak();
    recordingPainter p;
    drawCharacter(p, b, t0 + 10s, 3840, 2160, 2, 1160);
    ASSERT_EQ(p.calls.size(), 1u);
    for (const char* name : {"boude", "chut", "coeur", "confiant", "cool", "ennui", "idee", "joie", "paix", "pouce",
                             "presente", "reflexion", "salut", "toi", "victoire"}) {
        sprite* pose = loadSprite(std::string("assets/poses/") + name + ".png");
        ASSERT_NE(pose, nullptr) << name;
        EXPECT_GE(static_cast<float>(pose->img.height), p.calls[0].r.H) << name;
        EXPECT_EQ(pose->img.height, 825) << name;  // every pose shares one height
    }
}

}  // namespace character_test
}  // namespace kalmeo
