/*
 * Tests for the break overlay, covering geometry, countdown text, ring arc and sun marker, hint
 * lines, quiz headlines, header and feedback drawing, challenge dots, the level line, card texts,
 * the escape bar, pictures, and the sky or photo backdrop. Each test builds a five-minute break
 * starting at t0 with cardBreak, may start a quiz fed by a numbered question source, and drives it
 * with play, which calls step and answer in time order. Drawing checks run drawBreak, drawQuiz or
 * drawCard into a recordingPainter and compare the recorded calls' boxes, widths, colours and
 * roles. Those are checked against figures from layoutBreak or quizLayout, measured with the
 * shared ruler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/cards.hpp"
#include "content/questions.hpp"
#include "overlay/break_screen.hpp"
#include "quiz/progress.hpp"
#include "render/recording_painter.hpp"
#include "render/sky_scene.hpp"
#include "render/typography.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace break_screen_test {

using test::paintCall;
using test::recordingPainter;

// Every time in these tests is an offset from this instant, so countdowns and quiz timing are the
// same on each run.
const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);
const std::string sep(separator);
const std::string wordSep(spacedSeparator);
// A no-break space: the expected strings put it before French ":", "?" and "!" and inside
// guillemets, as the typography does.
const std::string nb = "\u00A0";

// Night is the default so the expected colours are the night ones; one test switches daytime on to
// see the day label colour instead.
breakState cardBreak(Card card = {"proverbes", "Qui va lentement va loin.", "Proverbe"}) {
    // A five-minute break: at 60 s in the countdown reads 4:00, and at 75 s a quarter has gone.
    breakState b = newBreakState(t0, 5min, std::move(card));
    b.daytime = false;
    b.canSnooze = true;
    return b;
}

// The right choice is always the text "juste" and the others are "faux 1" up to "faux choices−1".
// The wrong-answer explanation test relies on the word "juste". play reads the index of the right
// answer from the shown question, not from this order.
Question numbered(int n, int choices = 4, std::string code = "") {
    Question q{"culture", "Question numéro " + std::to_string(n) + " ?", {"juste"}, "Parce que c'est ainsi.", code};
    for (int i = 1; i < choices; ++i) q.Choices.push_back("faux " + std::to_string(i));
    return q;
}

questionSource endless(int choices = 4, std::string code = "") {
    // The counter lives in a shared_ptr so the const lambda can increment it, and every copy of
    // the source keeps counting from the same number.
    auto n = std::make_shared<int>(0);
    // It never returns nullopt, so a quiz fed by it never runs out of questions.
    return [n, choices, code] { return std::optional<Question>(numbered(++*n, choices, code)); };
}

// A quiz break answered with "j" (right) and "f" (wrong), each answer given as soon
// as its question is shown (the first 4 s in); returns the time of the last answer.
instant play(breakState& b, const std::string& answers) {
    instant t = t0 + 4s;
    for (char a : answers) {
        // Between answers the quiz is showing feedback, so time moves on in 100 ms steps until the
        // next question is asked. If the source stops serving questions, this loop never ends.
        while (!b.quiz->asking()) {
            t += 100ms;
            b.step(t, true);
        }
        const int right = b.quiz->cur->answer;
        // For example, with 4 choices and the right answer at index 3, a wrong answer picks (3 +
        // 1) % 4 = 0. Any count of at least 2 gives an index different from the right one.
        const int n = static_cast<int>(b.quiz->cur->choices.size());
        // answer reports whether it took the answer; every answer in these tests must be accepted.
        EXPECT_TRUE(b.answer(a == 'j' ? right : (right + 1) % n, t));
    }
    return t;
}

breakState quizBreak(const std::string& mode, int choices = 4, std::string code = "") {
    breakState b = cardBreak();
    b.startQuiz(mode, endless(choices, code));
    return b;
}

// Measures texts for the layout as the recording painter would draw them.
recordingPainter ruler;

// Returns the first recorded call with this op, or nullptr. The ring is the first "ellipse" drawn,
// so the tests read it through here.
const paintCall* firstOp(const recordingPainter& p, std::string_view op) {
    for (const auto& c : p.calls)
        if (c.op == op) return &c;
    return nullptr;
}

// Checks layoutBreak and drawBreak against each other for a card break at three screen sizes and
// scales.
TEST(BreakScreen, CardLayoutFigures) {
    struct layoutCase {
        float w, h, d;
        // u is the scale unit, half is half the column width, r is the ring radius and cy is the
        // ring centre's y.
        float u, half, r, cy;
    };
    const float u15 = 1080.0f / 820.0f;  // height-limited
    // The cases fit u = min(d, h / 820): 1 at 1080 high with d 1, about 1.317 with d 1.5, about
    // 0.732 at 600 high. cy is 0.4 × h in each case, and r is 120 u.
    for (const auto& c : {layoutCase{1920, 1080, 1, 1, 380, 120, 432},
                          layoutCase{1920, 1080, 1.5f, u15, 380 * u15, 120 * u15, 432},
                          layoutCase{800, 600, 1, 600.0f / 820.0f, 240, 120 * 600.0f / 820.0f, 240}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " @" << c.d);
        breakState b = cardBreak();
        // 60 s in, so the countdown reads 4:00.
        const breakLayout L = layoutBreak(ruler, b, t0 + 60s, c.w, c.h, c.d);
        EXPECT_FLOAT_EQ(L.u, c.u);
        EXPECT_FLOAT_EQ(L.half, c.half);
        EXPECT_FLOAT_EQ(L.r, c.r);
        EXPECT_FLOAT_EQ(L.cy, c.cy);
        // e, the column's left edge, is the screen centre minus half.
        EXPECT_FLOAT_EQ(L.e, c.w / 2 - c.half);
        // below is the first y under the ring, 44 u past its bottom.
        EXPECT_FLOAT_EQ(L.below, c.cy + c.r + 44 * c.u);

        recordingPainter p;
        drawBreak(p, b, t0 + 60s, true, c.w, c.h, c.d);
        const paintCall* ring = firstOp(p, "ellipse");
        ASSERT_NE(ring, nullptr);
        // The ring's box is its centre minus the radius on both axes, and its diameter across.
        EXPECT_FLOAT_EQ(ring->r.X, c.w / 2 - c.r);
        EXPECT_FLOAT_EQ(ring->r.Y, c.cy - c.r);
        EXPECT_FLOAT_EQ(ring->r.W, 2 * c.r);
        EXPECT_FLOAT_EQ(ring->width, 2 * c.u);
        EXPECT_EQ(ring->colour, colourTrack);
        const paintCall* title = p.textCall("P A U S E");
        ASSERT_NE(title, nullptr);
        EXPECT_FLOAT_EQ(title->r.Y, c.cy - c.r - 54 * c.u);
        EXPECT_FLOAT_EQ(title->width, std::max(12 * c.u, 12 * c.d));  // never under 12 px at scale 1
        const paintCall* digits = p.textCall("4:00");
        ASSERT_NE(digits, nullptr);
        EXPECT_FLOAT_EQ(digits->width, 74 * c.u);
        EXPECT_EQ(digits->role, fontLight);
        // The digits' box is lifted by 6 % of their 74 u font size above the ring top.
        EXPECT_FLOAT_EQ(digits->r.Y, c.cy - c.r - 0.06f * 74 * c.u);
    }
    // The first case by the numbers of the design.
    breakState b = cardBreak();
    const breakLayout L = layoutBreak(ruler, b, t0, 1920, 1080, 1);
    // ringTop is 432 − 120 = 312 at this size, so the title's top is 54 higher, at 258.
    EXPECT_FLOAT_EQ(L.ringTop - 54, 258);
}

TEST(BreakScreen, QuizLayoutFigures) {
    // Four choices, no code, at 1920 × 1080 and scale 1: content 128 + 4 × 40 + 3 × 8.
    breakState b = quizBreak("pause");
    // At 5 s in the first question is being asked, so the layout switches to the quiz frame.
    breakLayout L = layoutBreak(ruler, b, t0 + 5s, 1920, 1080, 1);
    ASSERT_TRUE(L.quizOn);
    // q is the content height 312, and frameH adds the top and bottom padding: 312 + 56.82 + 60.12
    // = 428.94.
    EXPECT_FLOAT_EQ(L.q, 312);
    EXPECT_FLOAT_EQ(L.r, 70);
    EXPECT_FLOAT_EQ(L.c, 46);
    EXPECT_NEAR(L.padTop, 56.82, 1e-3);
    EXPECT_NEAR(L.padBottom, 60.12, 1e-3);
    EXPECT_NEAR(L.padSide, 63.6, 1e-3);
    // frameW is the 760 content width plus two side paddings of 63.6, which gives 887.2. frameX
    // centres it: 960 − 443.6 = 516.4.
    EXPECT_NEAR(L.frameH, 428.94, 1e-3);
    EXPECT_NEAR(L.top, 149.53, 1e-3);
    // The ring centre sits 124 under top, and the frame starts 100 under the ring centre.
    EXPECT_NEAR(L.cy, 273.53, 1e-3);
    EXPECT_NEAR(L.frameY, 373.53, 1e-3);
    EXPECT_NEAR(L.frameX, 516.4, 1e-3);
    EXPECT_NEAR(L.frameW, 887.2, 1e-3);
    // While the quiz is on, the column's left edge follows the frame, not the card width.
    EXPECT_FLOAT_EQ(L.e, L.frameX);

    // Three lines of code: code block 84, choices from 70 + 84 + 48, rows of 36 with gaps of 7.
    breakState coded = quizBreak("pause", 4, "a = 1\nb = 2\nprint(a + b)");
    const quizMetrics m = quizLayout(ruler, *coded.quiz, 760, 1, 1e9f, 0);
    EXPECT_FLOAT_EQ(m.codeH, 84);
    EXPECT_FLOAT_EQ(m.choicesTop, 202);
    EXPECT_FLOAT_EQ(m.rowH, 36);
    EXPECT_FLOAT_EQ(m.gap, 7);
    // 202 + 4 × 36 + 3 × 7 = 367.
    EXPECT_FLOAT_EQ(m.height, 202 + 4 * 36 + 3 * 7);
    // At scale 2 every figure doubles: two choices give 2 × (128 + 2 × 40 + 8) = 432.
    EXPECT_FLOAT_EQ(quizLayout(ruler, *quizBreak("pause", 2).quiz, 760, 2, 1e9f, 0).height, 2 * (128 + 2 * 40 + 8));

    // A tall quiz on a short screen keeps the title 10 u from the top.
    breakState tall = quizBreak("pause", 4, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    // 10 × 600 / 820 ≈ 7.32, with u limited by the 600 px height.
    EXPECT_FLOAT_EQ(layoutBreak(ruler, tall, t0 + 5s, 800, 600, 1).top, 10 * 600.0f / 820.0f);
}

// The countdown rounds any fraction of a second up, shows zero for nothing or negative time, and
// does not wrap minutes into hours. For example, 59.999 s shows 1:00 and 1 ns shows 0:01.
TEST(BreakScreen, CountdownRoundsUp) {
    struct countCase {
        duration left;
        const char* text;
    };
    for (const auto& c : {countCase{4min + 59200ms, "5:00"}, countCase{0ns, "0:00"}, countCase{61s, "1:01"},
                          countCase{1ns, "0:01"}, countCase{59999ms, "1:00"}, countCase{-3s, "0:00"},
                          countCase{60min, "60:00"}, countCase{5min, "5:00"}})
        EXPECT_EQ(countdownText(c.left), c.text) << c.left.count();
}

TEST(BreakScreen, ArcSunMarkerAndTheirDisappearance) {
    breakState b = cardBreak();
    recordingPainter p;
    // 75 s of 300 s have gone, so 0.75 of the arc remains.
    drawBreak(p, b, t0 + 75s, true, 1920, 1080, 1);  // a quarter gone
    const auto arcs = p.of("arc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_FLOAT_EQ(arcs[0].start, 0);  // (1 − 0.75) × 360 − 90
    // The sweep is the remaining share of 360°, here 0.75 × 360 = 270°.
    EXPECT_FLOAT_EQ(arcs[0].sweep, 270);
    EXPECT_EQ(arcs[0].colour, 0xFFE9B872u);
    EXPECT_FLOAT_EQ(arcs[0].width, 3);
    // The sun marker sits on the moving end, at 3 o'clock of the ring.
    const auto discs = p.of("disc");
    // The sun marker is told apart from other discs only by its colour.
    auto marker = std::find_if(discs.begin(), discs.end(), [](const paintCall& c) { return c.colour == 0xFFFFE4B5; });
    ASSERT_NE(marker, discs.end());
    // With the arc starting at 0°, its moving end is at 3 o'clock: the ring centre x 960 plus the
    // radius 120, at the centre height 432.
    EXPECT_NEAR(marker->r.X + marker->r.W / 2, 960 + 120, 1e-3);
    EXPECT_NEAR(marker->r.Y + marker->r.H / 2, 432, 1e-3);

    // 0.2 s left of 5 minutes is below a thousandth: no arc, no marker.
    recordingPainter late;
    // 0.2 s of 300 s is about 0.00067 of the break.
    drawBreak(late, b, t0 + 5min - 200ms, true, 1920, 1080, 1);
    EXPECT_TRUE(late.of("arc").empty());
    for (const auto& d : late.of("disc")) EXPECT_NE(d.colour, 0xFFFFE4B5u);
    // The countdown still reads 0:01 because it rounds up.
    EXPECT_NE(late.textCall("0:01"), nullptr);
}

TEST(BreakScreen, HintLinesInOrder) {
    // Skip and snooze share one line, joined by the separator; each appears alone when the other
    // is unavailable.
    const std::string keys = "Maintiens Échap pour passer" + sep + "R pour reporter de 5 min";
    struct hintCase {
        std::string name;
        std::string mode;  // empty: no quiz
        int choices;
        std::string answers;
        bool allowSkip, canSnooze, snoozed;
        std::vector<std::string> lines;
    };
    // Cases run through the skip and snooze flags, a snooze already taken, the challenge mode's
    // extra sentence, an answered question (no answer line) and a lost challenge (no lines at
    // all).
    const std::vector<hintCase> cases = {
        {"card", "", 4, "", true, true, false, {keys}},
        {"no skip", "", 4, "", false, true, false, {"R pour reporter de 5 min"}},
        {"snoozed", "", 4, "", true, true, true, {"Maintiens Échap pour passer"}},
        {"no snooze", "", 4, "", true, false, false, {"Maintiens Échap pour passer"}},
        {"nothing", "", 4, "", false, false, false, {}},
        {"challenge of three", "passer", 3, "", true, true, false,
         {"Réponds avec 1, 2 ou 3" + nb + ": trois bonnes réponses terminent la pause", keys}},
        {"pause of four", "pause", 4, "", true, true, false, {"Réponds avec 1, 2, 3 ou 4", keys}},
        {"two choices", "pause", 2, "", false, false, false, {"Réponds avec 1, 2 ou 3"}},
        {"feedback", "passer", 4, "j", true, true, false, {keys}},
        {"lost challenge", "passer", 4, "fff", false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        breakState b = cardBreak();
        b.canSnooze = c.canSnooze;
        // The quiz starts before any snooze or answers, as in a real break.
        if (!c.mode.empty()) b.startQuiz(c.mode, endless(c.choices));
        if (c.snoozed) {
            // A snooze at 1 s must be accepted. After it, the snooze text leaves the hint line.
            ASSERT_TRUE(b.requestSnooze(t0 + 1s));
        }
        if (!c.answers.empty()) play(b, c.answers);
        EXPECT_EQ(hintLines(b, c.allowSkip), c.lines);
    }
    // Once the challenge is lost, the next question is asked without the challenge's words.
    breakState lost = quizBreak("passer");
    lost.canSnooze = false;
    instant t = play(lost, "fff");
    while (!lost.quiz->asking()) lost.step(t += 100ms, true);
    EXPECT_EQ(hintLines(lost, false), std::vector<std::string>{"Réponds avec 1, 2, 3 ou 4"});

    // Drawn from the bottom up: the last line at h − 92 u, the one before 24 u higher.
    breakState q = quizBreak("passer", 3);
    recordingPainter p;
    // At scale 1.5 on a 1080 high screen, u is 1080 / 820 because the height limits it.
    drawBreak(p, q, t0 + 5s, true, 1920, 1080, 1.5f);
    const float u = 1080.0f / 820.0f;
    const paintCall* answer = p.textCall("Réponds avec 1, 2 ou 3" + nb + ": trois bonnes réponses terminent la pause");
    const paintCall* keyLine = p.textCall(keys);
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(keyLine, nullptr);
    // Hint lines are placed bottom-up, so the key line, listed last, is the lowest.
    EXPECT_FLOAT_EQ(keyLine->r.Y, 1080 - 92 * u);
    EXPECT_FLOAT_EQ(answer->r.Y, 1080 - 92 * u - 24 * u);
    EXPECT_EQ(keyLine->colour, 0xFF948FB2u);
    // The hint text is drawn centred with a scrim behind it.
    EXPECT_EQ(keyLine->flags, textMiddle | textScrim);
    EXPECT_FLOAT_EQ(keyLine->width, 12 * 1.5f);  // 13 u would fall under 12 px at scale 1.5

    // By day, the texts on the sky turn nearly white.
    q.daytime = true;
    recordingPainter byDay;
    drawBreak(byDay, q, t0 + 5s, true, 1920, 1080, 1.5f);
    ASSERT_NE(byDay.textCall(keys), nullptr);
    EXPECT_EQ(byDay.textCall(keys)->colour, colourDayLabel);
    EXPECT_EQ(byDay.textCall("P A U S E")->colour, colourDayLabel);
}

// After the five minutes run out, the goodbye replaces everything else, even with a quiz running
// and the character on.
TEST(BreakScreen, TheLastSecondsSayGoodbye) {
    Card card{"citations", "Rien ne sert de courir.", "La Fontaine"};
    breakState b = cardBreak(card);
    b.character = true;
    b.startQuiz("pause", endless());
    recordingPainter p;
    // 700 ms past the end of the break.
    drawBreak(p, b, t0 + 5min + 700ms, true, 1920, 1080, 1);
    const paintCall* bye = p.textCall("Bon retour.");
    ASSERT_NE(bye, nullptr);
    // The goodbye sits 14 under below, which is cy 432 + r 120 + 44.
    EXPECT_FLOAT_EQ(bye->r.Y, 432 + 120 + 44 + 14);  // under the large ring
    EXPECT_FLOAT_EQ(bye->width, 34);
    EXPECT_EQ(bye->colour, 0xFFF7F0E6u);
    EXPECT_NE(p.textCall("0:00"), nullptr);
    // The ring is back to its card size, 2 × 120 across, instead of the quiz's smaller ring.
    EXPECT_FLOAT_EQ(firstOp(p, "ellipse")->r.W, 240);
    EXPECT_TRUE(p.of("arc").empty());
    EXPECT_FALSE(p.hasTextContaining("Rien ne sert"));
    EXPECT_FALSE(p.hasTextContaining("Question"));
    EXPECT_FALSE(p.hasTextContaining("Maintiens"));
    EXPECT_FALSE(p.hasTextContaining("Réponds"));
    // No "rect" call means no quiz panel was painted.
    EXPECT_TRUE(p.of("rect").empty());  // no panel
}

// In challenge mode three right answers end the break and three wrong ones lose the challenge.
// After a loss and in pause mode, the headline depends on the running score: 1 gives "Exactement
// !", 2 "Bien vu !", 3 "Bonne réponse !".
TEST(BreakScreen, QuizHeadlines) {
    struct headlineCase {
        std::string mode, answers, headline;
        bool right;
    };
    const std::vector<headlineCase> cases = {
        {"passer", "j", "Bonne réponse ! Plus que 2.", true},
        {"passer", "jj", "Bonne réponse ! Plus qu'une.", true},
        {"passer", "jjj", "Trois sur trois, pause terminée !", true},
        {"passer", "f", "Raté ! Encore 2 erreurs permises.", false},
        {"passer", "ff", "Raté ! Plus qu'une erreur permise.", false},
        {"passer", "fjf", "Raté ! Plus qu'une erreur permise.", false},
        {"passer", "fff", "Défi perdu… on continue pour le plaisir.", false},
        {"passer", "ffff", "Pas tout à fait…", false},
        {"passer", "fffj", "Exactement !", true},   // score 1 after the lost challenge
        {"passer", "fffjj", "Bien vu !", true},
        {"pause", "j", "Exactement !", true},
        {"pause", "jj", "Bien vu !", true},
        {"pause", "jjj", "Bonne réponse !", true},
        {"pause", "f", "Pas tout à fait…", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.answers);
        breakState b = quizBreak(c.mode);
        play(b, c.answers);
        // The verdict is read while the last answered question is still shown as feedback.
        const quizVerdict v = quizFeedback(*b.quiz);
        EXPECT_EQ(v.headline, c.headline);
        const shownQuestion& q = *b.quiz->cur;
        if (c.right) {
            EXPECT_EQ(v.colour, colourRight);
            EXPECT_EQ(v.body, q.Explain);
        } else {
            EXPECT_EQ(v.colour, 0xFF20243Au);
            // A wrong answer's body names the right choice in guillemets with no-break spaces,
            // then gives the explanation.
            EXPECT_EQ(v.body, "C'était «" + nb + "juste" + nb + "». " + q.Explain);
        }
    }
}

TEST(BreakScreen, QuizHeaderAndFeedbackDrawing) {
    breakState b = quizBreak("pause");
    // "jfj" leaves 2 right out of 3 answered, the score the header shows.
    const instant t = play(b, "jfj");
    // The header joins the spaced title, theme label and score with the spaced separator.
    const std::string header = "Q U I Z" + wordSep + spaced(themeShortLabel("culture", audience{})) + wordSep + "2 / 3";
    EXPECT_EQ(quizHeader(*b.quiz), header);

    recordingPainter p;
    // One second after the last answer the feedback is still shown.
    drawBreak(p, b, t + 1s, true, 1920, 1080, 1);
    const paintCall* h = p.textCall(header);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->colour, colourQuizHeader);
    const breakLayout L = layoutBreak(ruler, b, t + 1s, 1920, 1080, 1);
    // The header sits at the frame's inner top-left corner.
    EXPECT_FLOAT_EQ(h->r.Y, L.frameY + L.padTop);
    EXPECT_FLOAT_EQ(h->r.X, L.colLeft);
    // Headline, then the explanation 6 u under it, in italics.
    const paintCall* headline = p.textCall(typoSpacer("Bien vu !"));
    ASSERT_NE(headline, nullptr);
    // The headline is 28 under the header's top.
    const float qy = L.frameY + L.padTop + 28;
    EXPECT_FLOAT_EQ(headline->r.Y, qy);
    const paintCall* body = p.textCall(typoSpacer(b.quiz->cur->Explain));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->role, fontItalic);
    // The explanation starts one headline line height later, 1.4 × the 25 size, plus 6.
    EXPECT_FLOAT_EQ(body->r.Y, qy + 1.4f * 25 + 6);
    // Rows: the right one green, the others greyed.
    std::vector<std::uint32_t> rows;
    // Choice rows are the line calls with stroke width 40, the row height at scale 1.
    for (const auto& c : p.of("line"))
        if (c.width == 40) rows.push_back(c.colour);
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)], i == b.quiz->cur->answer ? 0xFFDDF2E4u : 0xFFF0F1F5u);

    // A running challenge shows no score; a lost one does.
    breakState running = quizBreak("passer");
    play(running, "jf");
    // While the challenge runs, the header shows no score.
    EXPECT_EQ(quizHeader(*running.quiz), "Q U I Z" + wordSep + spaced(themeShortLabel("culture", audience{})));
    breakState lost = quizBreak("passer");
    play(lost, "fff");
    // After "fff" the score is none right of three answered.
    EXPECT_TRUE(quizHeader(*lost.quiz).ends_with(wordSep + "0 / 3"));
    // No score before the first answer.
    EXPECT_EQ(quizHeader(*quizBreak("pause").quiz), "Q U I Z" + wordSep + spaced(themeShortLabel("culture", audience{})));
}

TEST(BreakScreen, HardQuestionsSayDifficile) {
    const Question* hard = nullptr;
    for (const auto& q : bank())
        if (q.hard()) {
            hard = &q;
            break;
        }
    // The test needs the bank to hold at least one hard question; otherwise it stops here.
    ASSERT_NE(hard, nullptr) << "the bank has hard questions";
    breakState b = cardBreak();
    const Question copy = *hard;
    // The source serves the same hard question on every call.
    b.startQuiz("pause", [copy] { return std::optional<Question>(copy); });
    // With no answers yet, the hard mark takes the score's place at the end of the header.
    EXPECT_EQ(quizHeader(*b.quiz),
              "Q U I Z" + wordSep + spaced(themeShortLabel(copy.Theme, audience{})) + wordSep + "D I F F I C I L E");
}

TEST(BreakScreen, ChallengeDots) {
    breakState b = quizBreak("passer");
    play(b, "jff");
    recordingPainter p;
    // Centre x 500, y 100, scale 2. Each dot is 22 across, 41 from the centre on each side, and 36
    // apart.
    drawChallenge(p, *b.quiz, 500, 100, 2);
    const auto dots = p.of("disc");
    ASSERT_EQ(dots.size(), 6u);
    struct dot {
        float x;
        std::uint32_t colour;
    };
    // One win: the outermost left dot; two errors: the two innermost right dots.
    const std::vector<dot> expected = {{500 - 41 - 72, 0xFFE9B872}, {500 + 41, 0xFFE0806B},
                                       {500 - 41 - 36, colourDotOff}, {500 + 41 + 36, 0xFFE0806B},
                                       {500 - 41, colourDotOff},      {500 + 41 + 72, colourDotOff}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(dots[i].r.X + dots[i].r.W / 2, expected[i].x) << i;
        EXPECT_FLOAT_EQ(dots[i].r.Y + dots[i].r.H / 2, 100) << i;
        EXPECT_FLOAT_EQ(dots[i].r.W, 22) << i;
        EXPECT_EQ(dots[i].colour, expected[i].colour) << i;
    }

    // On screen: the dots above a running challenge's frame; the level line instead in "pause".
    recordingPainter screen;
    drawBreak(screen, b, t0 + 30s, true, 1920, 1080, 1);
    const breakLayout L = layoutBreak(ruler, b, t0 + 30s, 1920, 1080, 1);
    int atDots = 0;
    for (const auto& c : screen.of("disc"))
        if (std::abs(c.r.Y + c.r.H / 2 - (L.frameY - 15)) < 1e-3 && c.r.W == 11) ++atDots;
    EXPECT_EQ(atDots, 6);
    // A running challenge shows its dots instead of the level line.
    EXPECT_FALSE(screen.hasTextContaining("Niveau"));
}

TEST(BreakScreen, LevelLineWithStreak) {
    for (int streak : {1, 2, 5}) {
        breakState b = quizBreak("pause");
        auto progress = std::make_shared<Progress>();
        progress->XP = 160;  // level 3
        progress->Streak = progress->BestStreak = streak;
        // Setting the last day to the break's own day keeps the streak current.
        progress->LastDay = day(t0);
        b.quiz->progress = progress;
        recordingPainter p;
        drawBreak(p, b, t0 + 5s, true, 1920, 1080, 1);
        // The streak is only named from 2 days; 1 gives the level alone.
        const std::string line = streak >= 2 ? "Niveau 3" + sep + "série de " + std::to_string(streak) + " jours"
                                              : "Niveau 3";
        const paintCall* c = p.textCall(line);
        ASSERT_NE(c, nullptr) << streak;
        const breakLayout L = layoutBreak(ruler, b, t0 + 5s, 1920, 1080, 1);
        // The level line sits 27 above the frame, in the key hint's colour.
        EXPECT_FLOAT_EQ(c->r.Y, L.frameY - 27);
        EXPECT_EQ(c->colour, 0xFF948FB2u);
    }
}

TEST(BreakScreen, CardTexts) {
    recordingPainter p;
    // The column is centred at 960 with a half width of 380, and the card starts at y 596.
    drawCard(p, "citations", "Qui suis-je ? Personne : un souffle !", "Anonyme", 1920, 960, 596, 380, 1, 952, skyInkFor(0), 0);
    const paintCall* heading = p.textCall("C I T A T I O N");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->colour, 0xD0E9B872u);
    EXPECT_FLOAT_EQ(heading->r.Y, 596);
    // The body gets guillemets and no-break spaces before the French punctuation marks.
    const std::string body = "«" + nb + "Qui suis-je" + nb + "? Personne" + nb + ": un souffle" + nb + "!" + nb + "»";
    const paintCall* text = p.textCall(body);
    ASSERT_NE(text, nullptr);
    // The body box spans the column: x 960 − 380, width 760.
    EXPECT_FLOAT_EQ(text->r.X, 580);
    EXPECT_FLOAT_EQ(text->r.W, 760);
    // The body starts 30 under the heading's top.
    EXPECT_FLOAT_EQ(text->r.Y, 626);
    EXPECT_EQ(text->flags, textScrim);
    const paintCall* source = p.textCall("Anonyme");
    ASSERT_NE(source, nullptr);
    // The source starts one body line (1.4 × 28) plus 14 under the body.
    EXPECT_FLOAT_EQ(source->r.Y, 626 + 1.4f * 28 + 14);
    EXPECT_EQ(source->role, fontItalic);

    recordingPainter fete;
    drawCard(fete, "fete", "Bonne fête !", "", 1920, 960, 596, 380, 1, 952, skyInkFor(0), 0);
    EXPECT_NE(fete.textCall(spaced("Fête nationale")), nullptr);
    // An empty source draws no line, leaving only the heading and the body.
    EXPECT_EQ(fete.of("text").size(), 2u);  // no source line

    recordingPainter unknown;
    drawCard(unknown, "inconnue", "Texte", "", 1920, 960, 596, 380, 1, 952, skyInkFor(0), 0);
    ASSERT_EQ(unknown.of("text").size(), 1u);
    // An unknown theme draws no heading, and the body is the very first call.
    EXPECT_EQ(unknown.calls[0].text, "Texte");
}

// The bar fills over 2 s when skipping is allowed: 1 s held gives 0.5. Without skipping it takes
// 10 s: 500 ms gives 0.05 and 4 s gives 0.4. The emergency line appears only in that second mode,
// once 1 s has been held.
TEST(BreakScreen, EscapeBarAndEmergencyLine) {
    const std::string emergency = "Sortie d'urgence" + nb + ": continue de maintenir Échap";
    struct escCase {
        bool allowSkip;
        duration held;
        float filled;  // share of the bar
        bool line;
    };
    for (const auto& c : {escCase{true, 1s, 0.5f, false}, escCase{false, 500ms, 0.05f, false},
                          escCase{false, 1s, 0.1f, true}, escCase{false, 4s, 0.4f, true}}) {
        SCOPED_TRACE(c.held.count());
        breakState b = cardBreak();
        b.canSnooze = false;
        // The hold starts at 30 s, and each case draws that much later.
        b.escPress(t0 + 30s);
        recordingPainter p;
        drawBreak(p, b, t0 + 30s + c.held, c.allowSkip, 1920, 1080, 1);
        EXPECT_EQ(p.textCall(emergency) != nullptr, c.line);
        std::vector<paintCall> bar;
        for (const auto& l : p.of("line"))
            if (l.r.Y == 1080 - 54) bar.push_back(l);
        ASSERT_EQ(bar.size(), 2u);
        EXPECT_EQ(bar[0].colour, colourTrack);
        EXPECT_FLOAT_EQ(bar[0].r.X, 900);
        EXPECT_FLOAT_EQ(bar[0].r.W, 1020);  // x2 of the track
        EXPECT_EQ(bar[1].colour, 0xFFE9B872u);
        // The fill's right end is the track start 900 plus filled × the 120 track length.
        EXPECT_NEAR(bar[1].r.W, 900 + 120 * c.filled, 1e-3);
        if (!c.allowSkip) {
            // With skipping and snoozing both unavailable, there are no hint lines while Escape is
            // held.
            EXPECT_TRUE(hintLines(b, c.allowSkip).empty());
        }
    }
    // No hold, no bar.
    breakState calm = cardBreak();
    recordingPainter p;
    drawBreak(p, calm, t0 + 30s, true, 1920, 1080, 1);
    for (const auto& l : p.of("line")) EXPECT_NE(l.r.Y, 1080 - 54);
}

TEST(BreakScreen, DoneQuizGoesBackToTheCard) {
    breakState b = cardBreak({"proverbes", "Petit à petit.", ""});
    int served = 0;
    // The source serves one question and then nullopt, so the quiz ends after one answer.
    b.startQuiz("pause", [&served] { return served++ < 1 ? std::optional<Question>(numbered(1)) : std::nullopt; });
    instant t = play(b, "j");
    while (!b.quiz->done) b.step(t += 100ms, true);
    // A finished quiz drops the quiz layout, and the card comes back.
    EXPECT_FALSE(layoutBreak(ruler, b, t, 1920, 1080, 1).quizOn);
    recordingPainter p;
    drawBreak(p, b, t, true, 1920, 1080, 1);
    EXPECT_NE(p.textCall("Petit à petit."), nullptr);
    EXPECT_TRUE(p.of("rect").empty());
    EXPECT_FALSE(p.hasTextContaining("Q U I Z"));
}

TEST(BreakScreen, CheerBannerReplacesTheHeader) {
    breakState b = quizBreak("pause");
    const instant t = play(b, "j");
    // The cheer is stamped with the answer's time, so the banner's age counts from then.
    b.quiz->cheer = {"Niveau 2 atteint !", t};
    recordingPainter p;
    const float x = 100, y = 50, wq = 600;
    drawQuiz(p, *b.quiz, t + 1s, x, y, wq, quizLayout(ruler, *b.quiz, wq, 1, 1e9f, 0), 1);
    const paintCall* banner = p.textCall(typoSpacer("Niveau 2 atteint !"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->colour, 0xFF1A1430u);
    // The banner text sits 9 below the quiz top, less 15.
    EXPECT_FLOAT_EQ(banner->r.Y, y + 9 - 15);
    const auto pill = p.of("line").front();
    EXPECT_EQ(pill.colour, 0xFFE9B872u);
    EXPECT_FLOAT_EQ(pill.width, 30);
    // The pill spans 15 % to 85 % of the quiz width, brought in by 15 at each end. For a line
    // call, r.W holds the end x, not a width.
    EXPECT_FLOAT_EQ(pill.r.X, x + 0.15f * wq + 15);
    EXPECT_FLOAT_EQ(pill.r.W, x + 0.85f * wq - 15);
    EXPECT_FALSE(p.hasTextContaining("Q U I Z"));
    // Six seconds later the header is back.
    recordingPainter after;
    drawQuiz(after, *b.quiz, t + 6s, x, y, wq, quizLayout(ruler, *b.quiz, wq, 1, 1e9f, 0), 1);
    EXPECT_TRUE(after.hasTextContaining("Q U I Z"));
}

TEST(BreakScreen, CodeBlockKeepsIndentation) {
    // The second code line is indented by four spaces.
    breakState b = quizBreak("pause", 4, "if x:\n    print(x)");
    recordingPainter p;
    drawQuiz(p, *b.quiz, t0 + 5s, 0, 0, 800, quizLayout(ruler, *b.quiz, 800, 1, 1e9f, 0), 1);
    // Leading spaces become no-break spaces, so the indentation survives.
    const paintCall* second = p.textCall(nb + nb + nb + nb + "print(x)");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role, fontMono);
    EXPECT_EQ(second->flags, textMiddle | textLeft);
    // The header takes 28 and a 42 gap follows before the block. The block has 12 of top padding,
    // and the second line's middle is 20 further down.
    EXPECT_FLOAT_EQ(second->r.Y, 28 + 42 + 12 + 20);
    // A rectangle with corners rounded by 10 u: its lines start 30 u in, clear of them.
    const auto block = p.of("rect").front();
    EXPECT_EQ(block.colour, 0xFF1F2335u);
    // The block's top is 70: 28 + 42.
    EXPECT_FLOAT_EQ(block.r.Y, 28 + 42);
    EXPECT_FLOAT_EQ(block.r.H, 64);  // 2 lines × 20 + 24
    EXPECT_FLOAT_EQ(block.r.X, 10);
    const auto corner = p.of("line").front();
    EXPECT_EQ(corner.colour, 0xFF1F2335u);
    EXPECT_FLOAT_EQ(corner.width, 20);
    // The text starts clear of the rounded corner's stroke, with at least 10 to spare.
    EXPECT_GE(second->r.X, corner.r.X + corner.width / 2 + 10);
}

// A card's picture shows during a plain break and is gone at the end. With a quiz there is none
// while a question is asked, the question's picture after the answer, and none while a fresh cheer
// shows.
TEST(BreakScreen, ShownPictureFollowsTheQuiz) {
    const Card* illustrated = nullptr;
    for (const auto& c : cards())
        if (pictureFor(c.Text)) {
            illustrated = &c;
            break;
        }
    const Question* pictured = nullptr;
    for (const auto& q : bank())
        if (pictureFor(q.Text)) {
            pictured = &q;
            break;
        }
    ASSERT_NE(illustrated, nullptr);
    ASSERT_NE(pictured, nullptr);

    breakState plain = cardBreak(*illustrated);
    ASSERT_TRUE(plain.shownPicture(t0 + 10s).has_value());
    EXPECT_EQ(plain.shownPicture(t0 + 10s)->name, pictureFor(illustrated->Text)->name);
    // At the five-minute mark the picture is gone.
    EXPECT_FALSE(plain.shownPicture(t0 + 5min).has_value());

    breakState b = cardBreak(*illustrated);
    const Question q = *pictured;
    b.startQuiz("pause", [q] { return std::optional<Question>(q); });
    EXPECT_FALSE(b.shownPicture(t0 + 5s).has_value());  // asking: nothing
    ASSERT_TRUE(b.answer(b.quiz->cur->answer, t0 + 6s));
    ASSERT_TRUE(b.shownPicture(t0 + 7s).has_value());
    EXPECT_EQ(b.shownPicture(t0 + 7s)->name, pictureFor(q.Text)->name);
    b.quiz->cheer = {"Niveau 2 atteint !", t0 + 6s};
    EXPECT_FALSE(b.shownPicture(t0 + 7s).has_value());  // cheering: nothing
    // Six seconds after the cheer started, the picture is back.
    EXPECT_TRUE(b.shownPicture(t0 + 12s).has_value());
}

TEST(BreakScreen, PictureStandsOppositeTheCharacter) {
    breakState b = cardBreak();
    // Without the character the picture stands on side 1.
    EXPECT_EQ(pictureSide(b, t0 + 10s), 1);
    b.character = true;
    // The character is on side −1 from the start and on side 1 from 40 s, so the picture takes the
    // other side.
    b.stagePlan = {{t0, -1, 0}, {t0 + 40s, 1, 0}};
    EXPECT_EQ(pictureSide(b, t0 + 10s), 1);
    EXPECT_EQ(pictureSide(b, t0 + 50s), -1);
}

TEST(BreakScreen, SkyComesFirstWithItsGlowUnderTheSun) {
    breakState b = cardBreak();
    b.daytime = true;
    recordingPainter p;
    drawBreak(p, b, t0 + 20s, true, 1920, 1080, 1);
    ASSERT_FALSE(p.calls.empty());
    // The sky is the first call, so everything else is painted over it.
    EXPECT_EQ(p.calls[0].op, "sky");
    EXPECT_FLOAT_EQ(p.calls[0].day, 1);
    // 312 is the card ring's top at this size, as in the layout test; glowX is the sun's x as a
    // share of the screen width.
    const skyPlacement at = placeSky(1920, 1080, 1, 960, 380, 312, 1);
    EXPECT_FLOAT_EQ(p.calls[0].glowX, at.sunX / 1920);
}

}  // namespace break_screen_test
}  // namespace kalmeo

namespace kalmeo {
namespace break_screen_test {

// With a landscape, the break asks the painter for a photo backdrop behind the column. When the
// painter reports a photo, the sky is skipped and each text gets shadow copies.
TEST(BreakScreen, PhotoBackdropReplacesTheSkyAndShadowsTheTexts) {
    breakState b = cardBreak();
    // landscape is the flag that makes drawBreak request the backdrop.
    b.landscape = true;
    for (bool photo : {true, false}) {
        SCOPED_TRACE(photo ? "photo painted" : "no photo");
        recordingPainter p;
        // photo tells the recording painter to report the backdrop as painted.
        p.photo = photo;
        drawBreak(p, b, t0 + 30s, true, 1920, 1080, 1);
        auto backdrop = p.of("backdrop");
        ASSERT_EQ(backdrop.size(), 1u);
        // The column is 2 × 380 wide at 1920 × 1080: its edges widened by 28 on each side.
        EXPECT_FLOAT_EQ(backdrop[0].r.X, 960 - 380 - 28);
        // For a backdrop call, r.W is the right edge, 960 + 380 + 28, not a width.
        EXPECT_FLOAT_EQ(backdrop[0].r.W, 960 + 380 + 28);
        EXPECT_EQ(p.of("sky").empty(), photo);
        // The shadow wrapper draws three faint copies under each text.
        const auto* title = p.textCall(spaced("Pause"));
        ASSERT_NE(title, nullptr);
        auto titles = std::count_if(p.calls.begin(), p.calls.end(),
                                    [](const auto& c) { return c.op == "text" && c.text == spaced("Pause"); });
        // With the photo, the text plus three shadow copies makes 4; without it the text is drawn
        // once.
        EXPECT_EQ(titles, photo ? 4 : 1);
    }
    // Without a landscape no backdrop is requested, even from a painter that could paint one.
    b.landscape = false;
    recordingPainter sky;
    sky.photo = true;
    drawBreak(sky, b, t0 + 30s, true, 1920, 1080, 1);
    EXPECT_TRUE(sky.of("backdrop").empty()) << "the painted sky asks for no photo";
}

}  // namespace break_screen_test
}  // namespace kalmeo
