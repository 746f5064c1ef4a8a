/*
 * Lays out and paints the full-screen break. layoutBreak derives every position from the screen
 * size, the scale d and the time left, choosing between the card layout and the quiz layout. For
 * the quiz, quizWidth first widens the column, then quizLayout shrinks through quizShares and
 * finally cuts the explanation and then the question. Both rebuild the same quizMetrics through
 * quizAt. drawBreak then paints, in order, the photo or the painted sky, the character, the ring
 * and countdown, the quiz panel or the card, the picture, the hints and the Escape bar, all scaled
 * by u.
 */
#include "overlay/break_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "content/cards.hpp"
#include "content/questions.hpp"
#include "overlay/character.hpp"
#include "render/text_fit.hpp"
#include "render/frame.hpp"
#include "render/pictures.hpp"
#include "render/shadowed_text.hpp"
#include "render/sky_scene.hpp"
#include "render/typography.hpp"

namespace kalmeo {

namespace {

// The emergency-exit line appears only after Escape has been held this long while skipping is not
// allowed.
constexpr duration emergencyLineAfter = 600ms;

// The quiz content shrinks in these steps of its design size before its texts are cut.
constexpr float quizShares[] = {1, 0.94f, 0.88f, 0.82f, 0.76f, 0.7f};
// The card text's design size and the smallest it shrinks to.
constexpr float cardTextSize = 28, cardTextMinSize = 18;
// Room kept above the bottom edge for two hint lines and the Escape bar.
constexpr float hintRoom = 128;

std::string format(const char* pattern, int a) {
    char buf[96];
    // snprintf truncates anything longer than 95 bytes and always ends the buffer with a
    // terminator.
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

std::string format(const char* pattern, int a, int b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

// A question is shown only while a session exists, is not done and has a current question.
bool showsQuestion(const quizSession* q) { return q && !q->done && q->cur; }

struct choiceColours {
    std::uint32_t row, bubble, number, text;
};

choiceColours choiceColoursFor(const quizSession& q, int i) {
    // Before an answer, every row looks the same. After it, the right answer turns green whether
    // or not it was chosen, a wrong choice turns red, and the other rows keep neutral rows with
    // greyed text.
    if (q.chosen < 0) return {0xFFF0F1F5, 0xFFDADDE6, 0xFF262A3C, 0xFF262A3C};
    // Bubbles dark enough for white digits at 4.5:1; greyed choices still 3:1 on their rows.
    if (i == q.cur->answer) return {0xFFDDF2E4, 0xFF23804F, 0xFFFFFFFF, 0xFF262A3C};
    if (i == q.chosen) return {0xFFFBE1DC, 0xFFC24A36, 0xFFFFFFFF, 0xFF262A3C};
    return {0xFFF0F1F5, 0xFFDADDE6, 0xFF262A3C, colourGreyChoice};
}

// Each ASCII space becomes U+00A0, two bytes in UTF-8, so a code line is never wrapped at its
// spaces; the reserve allows for eight such spaces.
std::string withNoBreakSpaces(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 8);
    for (char c : line) {
        if (c == ' ') out += "\u00A0";
        else out += c;
    }
    return out;
}

// A choice row: a pill, or a rounded rectangle with the pill's ends when its text
// makes it taller.
void drawRow(painter& p, std::uint32_t colour, float x, float y, float w, float h, float radius) {
    // When the row is no taller than two radii, it is one line of thickness h whose ends stop h/2
    // inside each edge. For example, h = 40 and radius = 20 take this branch.
    if (h <= 2 * radius + 0.01f) {
        p.line(colour, h, x + h / 2, y + h / 2, x + w - h / 2, y + h / 2);
        return;
    }
    // A taller row is a rectangle inset by the radius, plus two vertical strokes 2·radius wide
    // that form its ends.
    p.rect(colour, {x + radius, y, w - 2 * radius, h});
    p.line(colour, 2 * radius, x + radius, y + radius, x + radius, y + h - radius);
    p.line(colour, 2 * radius, x + w - radius, y + radius, x + w - radius, y + h - radius);
}

// "a\nb\n" gives "a", "b" and "", and an empty text gives one empty line. The views point into
// text, which must outlive them.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = text.find('\n', start);
        lines.push_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        if (lf == std::string_view::npos) return lines;
        start = lf + 1;
    }
}

}  // namespace

std::optional<picture> breakState::shownPicture(instant now) const {
    // Once the break is over, no picture is shown. Otherwise the card's picture shows when there
    // is no question, and the question's picture shows only after an answer, once the cheer has
    // passed.
    if (now >= end) return std::nullopt;
    const picture* pic = nullptr;
    if (!showsQuestion(quiz.get())) pic = shownPictureFor(card.Text);
    else if (quiz->chosen >= 0 && !quiz->cheering(now)) pic = shownPictureFor(quiz->cur->Text);
    if (!pic) return std::nullopt;
    return *pic;
}

// The picture goes to the side opposite the character's current stop, and to side 1 when there is
// no character.
int pictureSide(const breakState& state, instant now) { return state.character ? -state.place(now).stop.side : 1; }

skyInk skyInkFor(float day) {
    if (day >= 0.5f) return {colourDayLabel, colourDayLabel, colourDayHeading, colourCardText, colourCream};
    return {colourLavender, colourHint, colourCardHeading, colourCardText, colourCream};
}

std::string countdownText(duration left) {
    const duration l = std::max(left, duration::zero());
    const double secs =
        static_cast<double>(l.count() / 1'000'000'000) + static_cast<double>(l.count() % 1'000'000'000) / 1e9;
    // Rounded up: 59.2 s left shows "1:00" and 0.4 s shows "0:01". A negative time shows "0:00".
    const int s = static_cast<int>(std::ceil(secs));
    return format("%d:%02d", s / 60, s % 60);
}

namespace {

// The texts of the quiz content as drawn, before any cut.
struct quizTexts {
    std::string question;
    std::string headline;     // empty while the question waits
    std::string explanation;  // before the answer, the room of the longest one: a wrong answer's reveal
};

quizTexts quizTextsOf(const quizSession& quiz) {
    const shownQuestion& Q = *quiz.cur;
    const bool answered = quiz.chosen >= 0;
    // While the question waits, the headline is empty and the explanation is the reveal text, the
    // longest feedback, so the layout keeps its room.
    return {typoSpacer(Q.Text), answered ? typoSpacer(quizFeedback(quiz).headline) : std::string(),
            typoSpacer(answered ? quizFeedback(quiz).body : revealText(Q))};
}

// The rows of the choices and the total height, once the part above them is placed.
void placeChoices(painter& p, const shownQuestion& Q, float width, float U, quizMetrics& m) {
    // Choice text starts after half a row height, the bubble and a 14 U gap, and stops half a row
    // plus 6 U before the right edge.
    m.choiceX = m.rowH / 2 + m.bubble / 2 + 14 * U;
    m.choiceW = width - m.choiceX - m.rowH / 2 - 6 * U;
    m.rows.clear();
    float y = m.choicesTop;
    for (int i = 0; i < static_cast<int>(Q.choices.size()); ++i) {
        const float th = p.measure(typoSpacer(Q.choice(i)), fontRegular, m.choiceSize, m.choiceW);
        // A row is at least rowH, and taller when its wrapped text plus 12 U of padding needs
        // more. Gaps come only between rows.
        m.rows.push_back(std::max(m.rowH, th + 12 * U));
        y += m.rows.back() + (i > 0 ? m.gap : 0);
    }
    m.height = y;
}

// The layout at share s of the design size, no text under minText, with the
// texts as given (headline empty while the question waits).
quizMetrics quizAt(painter& p, const quizSession& quiz, float width, float u, float s, float minText,
                   std::string question, std::string_view headline, std::string explanation) {
    const shownQuestion& Q = *quiz.cur;
    // U is the design unit at this share; the lambda below keeps every text size at or above
    // minText.
    const float U = u * s;
    auto size = [&](float design) { return std::max(design * U, minText); };
    quizMetrics m;
    m.s = s;
    m.textSize = size(25);
    m.explainSize = size(15);
    m.choiceSize = size(17);
    m.numberSize = size(13);
    m.headerSize = size(11);
    m.codeSize = size(15);
    // The bubble grows with the digit size once minText lifts the digit above its design size.
    m.bubble = std::max(26 * U, 1.75f * m.numberSize);
    m.textTop = std::max(28 * U, 1.45f * m.headerSize + 10 * U);
    const float qh = p.measure(question, fontMedium, m.textSize, width);
    // Room for the feedback is kept while the question waits, so the choices do not move on an answer.
    const float hh =
        p.measure(headline.empty() ? std::string_view("Bien vu\u00A0!") : headline, fontMedium, m.textSize, width);
    const float eh = explanation.empty() ? 0 : p.measure(explanation, fontItalic, m.explainSize, width);
    if (Q.Code.empty()) {
        // Without code, the question and the feedback occupy the same place in turn, so the text
        // area is the taller of the two. The choices start at least 100 U below textTop.
        m.textH = std::max(qh, hh + 6 * U + eh);
        m.explainY = m.textTop + hh + 6 * U;
        m.choicesTop = std::max(m.textTop + 100 * U, m.textTop + m.textH + 16 * U);
        m.rowH = std::max(40 * U, m.bubble + 8 * U);
        m.gap = 8 * U;
    } else {
        // The number of code lines is the number of newlines plus one.
        const float lines = static_cast<float>(std::count(Q.Code.begin(), Q.Code.end(), '\n') + 1);
        m.textH = std::max(qh, hh);
        m.codeY = m.textTop + std::max(42 * U, m.textH + 7 * U);
        m.codeLine = std::max(20 * U, 1.2f * m.codeSize);
        m.codeH = lines * m.codeLine + 24 * U;
        // With code, the explanation goes under the code block, and the choices go below whichever
        // of the two ends lower.
        m.explainY = m.codeY + m.codeH + 8 * U;
        m.choicesTop = std::max(m.codeY + m.codeH + 48 * U, m.explainY + eh + 12 * U);
        m.rowH = std::max(36 * U, m.bubble + 8 * U);
        m.gap = 7 * U;
    }
    placeChoices(p, Q, width, U, m);
    m.question = std::move(question);
    m.explanation = std::move(explanation);
    return m;
}

}  // namespace

std::string revealText(const shownQuestion& q) {
    return "C'était «\u00A0" + q.choice(q.answer) + "\u00A0». " + q.Explain;
}

quizMetrics quizLayout(painter& p, const quizSession& quiz, float width, float u, float maxHeight, float minText) {
    if (!quiz.cur) return {};
    const quizTexts t = quizTextsOf(quiz);
    quizMetrics m;
    // The first share whose height fits is kept. If none fits, m holds the layout at 0.7.
    for (float s : quizShares) {
        m = quizAt(p, quiz, width, u, s, minText, t.question, t.headline, t.explanation);
        if (m.height <= maxHeight) break;
    }
    if (m.height <= maxHeight) return m;
    // Still too tall at the smallest share: the explanation gives up its room
    // first (all of it while the question waits, that room was only kept for it),
    // then the question.
    const float eh = p.measure(m.explanation, fontItalic, m.explainSize, width);
    // The explanation is cut to its height minus the overflow: at 60 px with 20 px over, it is cut
    // to 40 px. Before an answer, it is dropped entirely.
    const float over = m.height - maxHeight;
    std::string cutExplain =
        quiz.chosen < 0 ? std::string()
                        : cutToFit(p, m.explanation, fontItalic, m.explainSize, width, std::max(0.f, eh - over));
    if (cutExplain == "…") cutExplain.clear();  // an ellipsis alone says nothing
    m = quizAt(p, quiz, width, u, m.s, minText, t.question, t.headline, std::move(cutExplain));
    if (m.height <= maxHeight) return m;
    const float qh = p.measure(m.question, fontMedium, m.textSize, width);
    const float oneLine = p.measure("…", fontMedium, m.textSize, width);
    // The question keeps at least one line's height, so the layout can still exceed maxHeight.
    std::string cutQuestion =
        cutToFit(p, m.question, fontMedium, m.textSize, width, std::max(oneLine, qh - (m.height - maxHeight)));
    // m.explanation is the already-cut explanation from the previous pass.
    return quizAt(p, quiz, width, u, m.s, minText, std::move(cutQuestion), t.headline, std::move(m.explanation));
}

float quizWidth(painter& p, const quizSession& quiz, float designWidth, float widest, float u, float maxHeight,
                float minText) {
    // Widening is tested only at share 1. The result is the design width when that suffices or
    // when there is no room to widen, and widest when even that fails.
    if (!quiz.cur) return designWidth;
    const quizTexts t = quizTextsOf(quiz);
    auto fits = [&](float width) {
        return quizAt(p, quiz, width, u, 1, minText, t.question, t.headline, t.explanation).height <= maxHeight;
    };
    if (widest <= designWidth || fits(designWidth)) return designWidth;
    if (!fits(widest)) return widest;
    float lo = designWidth, hi = widest;  // lo does not fit, hi does
    // The search halves the interval until it is within 4 u. From 760 to 1200, the first test is
    // at 980.
    while (hi - lo > 4 * u) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? hi : lo) = mid;
    }
    return hi;
}

namespace {

// The narrowest half column from half up to widest in which the card's text fits
// maxHeight at its design size; widest when it fits nowhere.
float cardHalf(painter& p, std::string_view body, float half, float widest, float size, float maxHeight) {
    // Fitting is tested on the full column width, twice the half width, at the card text's design
    // size only.
    auto fits = [&](float hw) { return p.measure(body, fontMedium, size, 2 * hw) <= maxHeight; };
    if (widest <= half || fits(half)) return half;
    if (!fits(widest)) return widest;
    float lo = half, hi = widest;  // lo does not fit, hi does
    while (hi - lo > 2) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? hi : lo) = mid;
    }
    return hi;
}

}  // namespace

breakLayout layoutBreak(painter& p, const breakState& state, instant now, float w, float h, float d) {
    breakLayout L;
    // u follows d, but shrinks on screens shorter than 820 px so the design height still fits.
    L.u = std::min(d, h / 820);
    const float u = L.u;
    L.minText = minTextSize * d;
    L.cx = w / 2;
    L.half = std::min(0.3f * w, 380 * u);
    L.left = state.end - now;
    const duration total = state.end - state.start;
    const duration leftC = std::max(L.left, duration::zero());
    L.frac = total < 1ns ? 1.0f
                         : static_cast<float>(static_cast<double>(leftC.count()) / static_cast<double>(total.count()));
    L.day = state.daytime ? 1.0f : 0.0f;
    // The quiz is laid out only while time remains, so the farewell always uses the card layout.
    L.quizOn = L.left >= 1ns && showsQuestion(state.quiz.get());
    L.bottom = h - hintRoom * u;
    if (!L.quizOn) {
        L.r = 120 * u;
        L.cy = 0.4f * h;
        L.c = 74 * u;
        L.below = L.cy + L.r + 44 * u;
        // Before its text shrinks, the card's column widens up to the screen's margins.
        if (L.left >= 1ns) {
            const float ty = L.below + 30 * u;
            const float sourceRoom = state.card.Source.empty() ? 0 : 14 * u + 24 * u;
            // The widest half column leaves 32 u at each screen edge.
            L.half = cardHalf(p, cardBody(state.card.Category, state.card.Text), L.half, w / 2 - 32 * u,
                              cardTextSize * u, L.bottom - ty - sourceRoom);
        }
        L.colLeft = L.cx - L.half;
        L.e = L.colLeft;
    } else {
        // k scales the frame's padding, which depends on the frame picture's proportions.
        const float k = 0.26f * u;
        L.r = 70 * u;
        L.c = 46 * u;
        L.padTop = 16 * u + 157 * k;
        L.padBottom = 18 * u + 162 * k;
        L.padSide = 22 * u + 160 * k;
        // Title, ring and frame stand between 10 u from the top and the hints.
        const float above = 54 * u + 2 * L.r + 30 * u;
        const float room = L.bottom - 10 * u - above - L.padTop - L.padBottom;
        // Before its texts shrink, the quiz takes the width it needs up to 16 u from the screen's edges.
        L.half = quizWidth(p, *state.quiz, 2 * L.half, w - 2 * (L.padSide + 16 * u), u, room, L.minText) / 2;
        L.colLeft = L.cx - L.half;
        L.quiz = quizLayout(p, *state.quiz, 2 * L.half, u, room, L.minText);
        L.q = L.quiz.height;
        // Still too tall: the ring gives up some of its size.
        const float shrink = std::clamp((L.q - room) / 2, 0.0f, 25 * u);
        L.r -= shrink;
        L.c *= L.r / (70 * u);
        const float aboveNow = 54 * u + 2 * L.r + 30 * u;
        L.frameH = L.padTop + L.q + L.padBottom;
        // The title, ring and frame are centred above the hints, but never start higher than 10 u.
        L.top = std::max(10 * u, (L.bottom - (aboveNow + L.frameH)) / 2);
        L.cy = L.top + 54 * u + L.r;
        L.frameY = L.cy + L.r + 30 * u;
        L.frameX = L.colLeft - L.padSide;
        L.frameW = 2 * L.padSide + 2 * L.half;
        L.e = L.frameX;
        L.below = L.cy + L.r + 44 * u;
    }
    L.ringTop = L.cy - L.r;
    return L;
}

std::vector<std::string> hintLines(const breakState& state, bool allowSkip) {
    std::vector<std::string> lines;
    // This gives at most two lines: the answer keys while a question is asked, then the skip and
    // postpone keys.
    if (state.quiz && state.quiz->asking()) {
        std::string answer =
            state.quiz->cur->choices.size() < 4 ? "Réponds avec 1, 2 ou 3" : "Réponds avec 1, 2, 3 ou 4";
        if (state.quiz->challenging()) answer += "\u00A0: trois bonnes réponses terminent la pause";
        lines.push_back(std::move(answer));
    }
    std::string keys;
    if (allowSkip) keys = "Maintiens Échap pour passer";
    // Postponing is offered only once per break.
    if (state.canSnooze && !state.snoozedAt.isSet()) {
        if (!keys.empty()) keys += separator;
        keys += "R pour reporter de 5 min";
    }
    if (!keys.empty()) lines.push_back(std::move(keys));
    return lines;
}

std::string quizHeader(const quizSession& quiz) {
    std::string header = spaced("Quiz");
    header += spacedSeparator;
    header += spaced(themeShortLabel(quiz.cur->Theme, quiz.who));
    if (quiz.cur->hard()) {
        header += spacedSeparator;
        header += spaced("Difficile");
    }
    // The score shows in "pause" mode, or in a challenge already lost, once a question has been
    // asked.
    if ((quiz.mode == "pause" || quiz.lost) && quiz.asked > 0) {
        header += spacedSeparator;
        header += spaced(format("%d/%d", quiz.score, quiz.asked));
    }
    return header;
}

quizVerdict quizFeedback(const quizSession& q) {
    // A challenge is running in "passer" mode until it is lost. Its messages count the wins or
    // errors left out of three.
    const bool running = q.mode == "passer" && !q.lost;
    if (q.right()) {
        const std::string& explain = q.cur->Explain;
        if (q.skipAt.isSet()) return {"Trois sur trois, pause terminée !", colourRight, explain};
        if (running && 3 - q.wins == 1) return {"Bonne réponse ! Plus qu'une.", colourRight, explain};
        if (running) return {"Bonne réponse ! Plus que " + std::to_string(3 - q.wins) + ".", colourRight, explain};
        static constexpr const char* cheers[3] = {"Bonne réponse !", "Exactement !", "Bien vu !"};
        // The score is reduced to 0–2 even when negative.
        return {cheers[((q.score % 3) + 3) % 3], colourRight, explain};
    }
    const std::string reveal = revealText(*q.cur);
    // The "lost" message shows only on the answer that lost the challenge.
    if (q.lost && q.lostAt == q.answeredAt) return {"Défi perdu… on continue pour le plaisir.", colourQuestion, reveal};
    if (running && 3 - q.errors == 1) return {"Raté ! Plus qu'une erreur permise.", colourQuestion, reveal};
    if (running) return {format("Raté ! Encore %d erreurs permises.", 3 - q.errors), colourQuestion, reveal};
    return {"Pas tout à fait…", colourQuestion, reveal};
}

std::string cardBody(std::string_view category, std::string_view text) {
    std::string body(text);
    if (category == "citations") body = "«\u00A0" + body + "\u00A0»";
    return typoSpacer(body);
}

void drawCard(painter& p, std::string_view category, std::string_view text, std::string_view source, float w,
              float cx, float y, float half, float u, float bottom, const skyInk& ink, float minText) {
    const std::string_view heading = cardHeading(category);
    if (!heading.empty())
        p.text(spaced(heading), fontSemiBold, std::max(11 * u, minText), ink.heading, {0, y, w, 18 * u},
               textMiddle | textScrim);
    const std::string body = cardBody(category, text);
    const float ty = y + 30 * u;
    const float sourceSize = std::max(15 * u, minText);
    const float sourceRoom = source.empty() ? 0 : 14 * u + std::max(24 * u, 1.4f * sourceSize);
    const fittedText fit = fitText(p, body, fontMedium, cardTextSize * u, std::max(cardTextMinSize * u, minText),
                                   2 * half, bottom - ty - sourceRoom);
    const float hc =
        p.text(fit.text, fontMedium, fit.size, ink.card, {cx - half, ty, 2 * half, 160 * u}, textScrim);
    if (!source.empty()) {
        const float sy = ty + hc + 14 * u;
        const std::string cut = cutToFit(p, source, fontItalic, sourceSize, 2 * half, std::max(0.f, bottom - sy));
        p.text(cut, fontItalic, sourceSize, ink.label, {cx - half, sy, 2 * half, 24 * u}, textScrim);
    }
}

void drawChallenge(painter& p, const quizSession& quiz, float cx, float y, float u) {
    const float r = 5.5f * u;
    for (int i = 0; i < 3; ++i) {
        // Win dots sit left of centre, with dot 0 the farthest out. Error dots sit right, with dot
        // 0 nearest the centre. Dots are 18 u apart, and the innermost dots are 20.5 u from the
        // centre.
        const float wx = cx - 20.5f * u - static_cast<float>(2 - i) * 18 * u;
        const float ex = cx + 20.5f * u + static_cast<float>(i) * 18 * u;
        const std::uint32_t win = quiz.wins > i ? colourGold : colourDotOff;
        const std::uint32_t error = quiz.errors > i ? colourCoral : colourDotOff;
        // Each dot on a soft dark halo twice its size where the sky or photo is light.
        p.scrim(win, graphicContrast, {wx - 2 * r, y - 2 * r, 4 * r, 4 * r}, 0);
        p.scrim(error, graphicContrast, {ex - 2 * r, y - 2 * r, 4 * r, 4 * r}, 0);
        p.disc(win, {wx - r, y - r, 2 * r, 2 * r});
        p.disc(error, {ex - r, y - r, 2 * r, 2 * r});
    }
}

void drawQuiz(painter& p, const quizSession& quiz, instant now, float x, float y, float wq, const quizMetrics& m,
              float u) {
    if (!quiz.cur) return;
    const shownQuestion& Q = *quiz.cur;
    const float U = u * m.s;
    // During a cheer, a gold pill across the middle 70 % of the width replaces the header.
    if (quiz.cheering(now)) {
        const float cheerSize = std::max(15 * U, m.headerSize), pill = std::max(30 * U, 1.9f * cheerSize);
        const float ly = y + pill / 2 - 6 * U;
        p.line(colourGold, pill, x + 0.15f * wq + pill / 2, ly, x + 0.85f * wq - pill / 2, ly);
        p.text(typoSpacer(quiz.cheer.text), fontMedium, cheerSize, colourCheerText,
               {x + 0.15f * wq, ly - pill / 2, 0.7f * wq, pill}, textMiddle);
    } else {
        p.text(quizHeader(quiz), fontSemiBold, m.headerSize, colourQuizHeader, {x, y, wq, m.textTop - 10 * U},
               textMiddle);
    }

    const float qy = y + m.textTop;
    if (m.codeH > 0) {
        // A rounded block, its lines clear of the corners.
        const float codeY = y + m.codeY;
        drawRow(p, colourCodeBack, x, codeY, wq, m.codeH, 10 * U);
        const auto lines = splitLines(Q.Code);
        for (std::size_t i = 0; i < lines.size(); ++i)
            p.text(withNoBreakSpaces(lines[i]), fontMono, m.codeSize, colourCodeText,
                   {x + 30 * U, codeY + 12 * U + static_cast<float>(i) * m.codeLine, wq - 60 * U, m.codeLine},
                   textMiddle | textLeft);
    }

    // Before an answer, the question is drawn; after it, the verdict's headline takes the same
    // place in its colour, and the explanation goes at explainY.
    if (quiz.chosen < 0) {
        p.text(m.question, fontMedium, m.textSize, colourQuestion, {x, qy, wq, 0}, 0);
    } else {
        const quizVerdict v = quizFeedback(quiz);
        p.text(typoSpacer(v.headline), fontMedium, m.textSize, v.colour, {x, qy, wq, 0}, 0);
        p.text(m.explanation, fontItalic, m.explainSize, colourExplain, {x, y + m.explainY, wq, 0}, 0);
    }

    float rowY = y + m.choicesTop;
    for (int i = 0; i < static_cast<int>(Q.choices.size()); ++i) {
        const choiceColours c = choiceColoursFor(quiz, i);
        // Rows use the heights computed by placeChoices, so drawing must follow the same
        // quizMetrics the layout produced.
        const float rh = m.rows[static_cast<std::size_t>(i)], mid = rowY + rh / 2, bx = x + m.rowH / 2;
        drawRow(p, c.row, x, rowY, wq, rh, m.rowH / 2);
        const rectF bubble{bx - m.bubble / 2, mid - m.bubble / 2, m.bubble, m.bubble};
        p.disc(c.bubble, bubble);
        p.text(std::to_string(i + 1), fontSemiBold, m.numberSize, c.number, bubble, textMiddle);
        p.text(typoSpacer(Q.choice(i)), fontRegular, m.choiceSize, c.text, {x + m.choiceX, rowY, m.choiceW, rh},
               textMiddle | textLeft);
        rowY += rh + m.gap;
    }
}

void drawBreak(painter& p, const breakState& state, instant now, bool allowSkip, float w, float h, float d) {
    const breakLayout L = layoutBreak(p, state, now, w, h, d);
    const float u = L.u;
    // Background: a photo backdrop, whose texts then get a soft shadow, or the
    // painted sky whenever no photo could be painted.
    shadowedText shadowed(p, u);
    // A photo is used only when the state asks for a landscape and backdrop reports it painted
    // one. Texts then go through the shadowing painter.
    const bool photo = state.landscape && p.backdrop(state.bg.get(), L.day, L.e - 28 * u, w - L.e + 28 * u);
    painter& q = photo ? static_cast<painter&>(shadowed) : p;
    const skyPlacement at = placeSky(w, h, u, L.cx, L.half, L.ringTop, L.day);
    if (!photo) {
        q.sky(L.day, at.sunX / w);
        drawStars(q, state.start, now, w, h, u, L.cx, L.cy, L.r, L.day);
        drawSkyElements(q, state.start, now, w, h, u, L.day, at);
    }

    if (state.character) drawCharacter(q, state, now, w, h, u, L.e);

    const rectF ring{L.cx - L.r, L.ringTop, 2 * L.r, 2 * L.r};
    // Under the ring, on a light sky or photo, a soft band dark enough for its track to read.
    q.scrim(colourTrack, graphicContrast, ring, 8 * u);
    q.ellipse(colourTrack, 2 * u, ring);
    if (L.frac > 0.001f) {
        // The gold arc covers frac of the circle starting at angle a: −90, the top, when frac is
        // 1, and 180 when frac is 0.25. The sun sits at that start.
        const float a = (1 - L.frac) * 360 - 90;
        q.arc(colourGold, 3 * u, ring, a, L.frac * 360);
        const double rad = static_cast<double>(a) * std::numbers::pi / 180;
        drawSun(q, static_cast<float>(L.cx + std::cos(rad) * L.r), static_cast<float>(L.cy + std::sin(rad) * L.r), u);
    }
    const skyInk ink = skyInkFor(L.day);
    q.text(spaced("Pause"), fontSemiBold, std::max(12 * u, L.minText), ink.label, {0, L.ringTop - 54 * u, w, 24 * u},
           textMiddle | textScrim);
    q.text(countdownText(L.left), fontLight, L.c, ink.cream,
           {L.cx - L.r, L.ringTop - 0.06f * L.c, 2 * L.r, 2 * L.r}, textMiddle | textScrim);

    // Once time is up, a farewell replaces the card or quiz.
    if (L.left < 1ns) {
        q.text("Bon retour.", fontMedium, std::max(34 * u, L.minText), ink.cream, {0, L.below + 14 * u, w, 50 * u},
               textScrim);
    } else if (L.quizOn) {
        const quizSession& quiz = *state.quiz;
        // Outside a running challenge, a level line shows when progress exists; during a
        // challenge, the win and error dots show instead.
        if (quiz.mode != "passer" || quiz.lost) {
            if (quiz.progress) {
                const progressView v = quiz.progress->view(now);
                std::string line = format("Niveau %d", v.Level);
                if (v.Streak >= 2) {
                    line += separator;
                    line += format("série de %d jours", static_cast<int>(v.Streak));
                }
                q.text(line, fontSemiBold, std::max(12 * u, L.minText), ink.label, {0, L.frameY - 27 * u, w, 22 * u},
                       textMiddle | textScrim);
            }
        } else {
            drawChallenge(q, quiz, L.cx, L.frameY - 15 * u, u);
        }
        painter& panel = p;  // the quiz panel has no shadows
        drawFrame(panel, L.frameX, L.frameY, L.frameW, L.frameH, u);
        drawQuiz(panel, quiz, now, L.colLeft, L.frameY + L.padTop, 2 * L.half, L.quiz, u);
    } else {
        drawCard(q, state.card.Category, state.card.Text, state.card.Source, w, L.cx, L.below, L.half, u,
                 L.bottom, ink, L.minText);
    }

    if (auto pic = state.shownPicture(now)) {
        // On the painted sky the picture keeps below the moon's halo or the sun of its margin.
        const int side = pictureSide(state, now);
        // On a photo, the picture may rise to the top edge.
        const float top = photo ? 0 : skyKeepBelow(at, side, h, u, L.day) + 8 * u;
        drawPicture(q, pic->name, pic->caption, side, w, h, u, L.e - 28 * u,
                    L.quizOn ? L.frameY + L.frameH / 2 : 0.45f * h, top, L.minText);
    }

    if (L.left < 1ns) return;  // the farewell shows no hints

    const auto hints = hintLines(state, allowSkip);
    const int n = static_cast<int>(hints.size());
    // Hints stack upward from h − 92 u, 24 u apart, with the last hint lowest.
    for (int i = 0; i < n; ++i)
        q.text(hints[static_cast<std::size_t>(i)], fontSemiBold, std::max(13 * u, L.minText), ink.hint,
               {0, h - 92 * u - static_cast<float>(n - 1 - i) * 24 * u, w, 22 * u}, textMiddle | textScrim);

    if (state.escDownAt.isSet()) {
        const duration held = now - state.escDownAt;
        // The bar fills with how long Escape has been held, against the hold that escapeHold gives
        // for this setting.
        const double pr = progress(held, escapeHold(allowSkip));
        if (!allowSkip && held > emergencyLineAfter)
            q.text("Sortie d'urgence\u00A0: continue de maintenir Échap", fontSemiBold, std::max(13 * u, L.minText),
                   ink.hint,
                   {0, h - 42 * u, w, 22 * u}, textMiddle | textScrim);
        const float y = h - 54 * u, x0 = L.cx - 60 * u;
        q.line(colourTrack, 2 * u, x0, y, x0 + 120 * u, y);
        q.line(colourGold, 2 * u, x0, y, x0 + 120 * u * static_cast<float>(pr), y);
    }
}

}  // namespace kalmeo
