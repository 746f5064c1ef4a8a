#include "overlay/break_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "content/cards.hpp"
#include "content/questions.hpp"
#include "overlay/character.hpp"
#include "overlay/text_fit.hpp"
#include "render/frame.hpp"
#include "render/pictures.hpp"
#include "render/shadowed_text.hpp"
#include "render/sky_scene.hpp"
#include "render/typography.hpp"

namespace kalmeo {

namespace {

constexpr duration emergencyLineAfter = 600ms;

// The quiz content shrinks in these steps of its design size before its texts are cut.
constexpr float quizShares[] = {1, 0.94f, 0.88f, 0.82f, 0.76f, 0.7f};
// The card text's design size and the smallest it shrinks to.
constexpr float cardTextSize = 28, cardTextMinSize = 18;
// Room kept above the bottom edge for two hint lines and the Escape bar.
constexpr float hintRoom = 128;

std::string format(const char* pattern, int a) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

std::string format(const char* pattern, int a, int b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

bool showsQuestion(const quizSession* q) { return q && !q->done && q->cur; }

struct choiceColours {
    std::uint32_t row, bubble, number, text;
};

choiceColours choiceColoursFor(const quizSession& q, int i) {
    if (q.chosen < 0) return {0xFFF0F1F5, 0xFFDADDE6, 0xFF262A3C, 0xFF262A3C};
    if (i == q.cur->answer) return {0xFFDDF2E4, 0xFF34A06A, 0xFFFFFFFF, 0xFF262A3C};
    if (i == q.chosen) return {0xFFFBE1DC, 0xFFE0705E, 0xFFFFFFFF, 0xFF262A3C};
    return {0xFFF0F1F5, 0xFFDADDE6, 0xFF262A3C, 0xFFA5AAB8};
}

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
    if (h <= 2 * radius + 0.01f) {
        p.line(colour, h, x + h / 2, y + h / 2, x + w - h / 2, y + h / 2);
        return;
    }
    p.rect(colour, {x + radius, y, w - 2 * radius, h});
    p.line(colour, 2 * radius, x + radius, y + radius, x + radius, y + h - radius);
    p.line(colour, 2 * radius, x + w - radius, y + radius, x + w - radius, y + h - radius);
}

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
    if (now >= end) return std::nullopt;
    const picture* pic = nullptr;
    if (!showsQuestion(quiz.get())) pic = shownPictureFor(card.Text);
    else if (quiz->chosen >= 0 && !quiz->cheering(now)) pic = shownPictureFor(quiz->cur->Text);
    if (!pic) return std::nullopt;
    return *pic;
}

int pictureSide(const breakState& state, instant now) { return state.character ? -state.place(now).stop.side : 1; }

skyInk skyInkFor(float day) {
    if (day >= 0.5f) return {colourDayLabel, colourDayLabel, colourDayHeading, colourCardText, colourCream};
    return {colourLavender, colourHint, colourCardHeading, colourCardText, colourCream};
}

std::string countdownText(duration left) {
    const duration l = std::max(left, duration::zero());
    const double secs =
        static_cast<double>(l.count() / 1'000'000'000) + static_cast<double>(l.count() % 1'000'000'000) / 1e9;
    const int s = static_cast<int>(std::ceil(secs));
    return format("%d:%02d", s / 60, s % 60);
}

namespace {

// The rows of the choices and the total height, once the part above them is placed.
void placeChoices(painter& p, const shownQuestion& Q, float width, float U, quizMetrics& m) {
    const float textW = width - m.rowH - 33 * U;
    m.rows.clear();
    float y = m.choicesTop;
    for (int i = 0; i < static_cast<int>(Q.choices.size()); ++i) {
        const float th = p.measure(typoSpacer(Q.choice(i)), fontRegular, 17 * U, textW);
        m.rows.push_back(std::max(m.rowH, th + 12 * U));
        y += m.rows.back() + (i > 0 ? m.gap : 0);
    }
    m.height = y;
}

// The layout at share s of the design size, with the texts as given (headline
// empty while the question waits).
quizMetrics quizAt(painter& p, const quizSession& quiz, float width, float u, float s, std::string question,
                   std::string_view headline, std::string explanation) {
    const shownQuestion& Q = *quiz.cur;
    const float U = u * s;
    quizMetrics m;
    m.s = s;
    const float qh = p.measure(question, fontMedium, 25 * U, width);
    // Room for the feedback is kept while the question waits, so the choices do not move on an answer.
    const float hh = p.measure(headline.empty() ? std::string_view("Bien vu\u00A0!") : headline, fontMedium, 25 * U, width);
    const float eh = explanation.empty() ? 0 : p.measure(explanation, fontItalic, 15 * U, width);
    const float textTop = 28 * U;
    if (Q.Code.empty()) {
        m.textH = std::max(qh, hh + 6 * U + eh);
        m.explainY = textTop + hh + 6 * U;
        m.choicesTop = std::max(128 * U, textTop + m.textH + 16 * U);
        m.rowH = 40 * U;
        m.gap = 8 * U;
    } else {
        const float lines = static_cast<float>(std::count(Q.Code.begin(), Q.Code.end(), '\n') + 1);
        m.textH = std::max(qh, hh);
        m.codeY = textTop + std::max(42 * U, m.textH + 7 * U);
        m.codeH = lines * 20 * U + 24 * U;
        m.explainY = m.codeY + m.codeH + 8 * U;
        m.choicesTop = std::max(m.codeY + m.codeH + 48 * U, m.explainY + eh + 12 * U);
        m.rowH = 36 * U;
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

quizMetrics quizLayout(painter& p, const quizSession& quiz, float width, float u, float maxHeight) {
    if (!quiz.cur) return {};
    const shownQuestion& Q = *quiz.cur;
    const bool answered = quiz.chosen >= 0;
    const std::string headline = answered ? typoSpacer(quizFeedback(quiz).headline) : std::string();
    const std::string question = typoSpacer(Q.Text);
    // Before the answer, the room of the longest feedback: the reveal of a wrong one.
    const std::string explanation = typoSpacer(answered ? quizFeedback(quiz).body : revealText(Q));
    quizMetrics m;
    for (float s : quizShares) {
        m = quizAt(p, quiz, width, u, s, question, headline, explanation);
        if (m.height <= maxHeight) break;
    }
    if (m.height <= maxHeight) return m;
    // Still too tall at the smallest share: the explanation gives up its room
    // first, then the question.
    const float U = u * m.s;
    const float eh = p.measure(m.explanation, fontItalic, 15 * U, width);
    const float over = m.height - maxHeight;
    std::string cutExplain = cutToFit(p, m.explanation, fontItalic, 15 * U, width, std::max(0.f, eh - over));
    m = quizAt(p, quiz, width, u, m.s, question, headline, std::move(cutExplain));
    if (m.height <= maxHeight) return m;
    const float qh = p.measure(m.question, fontMedium, 25 * U, width);
    const float oneLine = p.measure("…", fontMedium, 25 * U, width);
    std::string cutQuestion =
        cutToFit(p, m.question, fontMedium, 25 * U, width, std::max(oneLine, qh - (m.height - maxHeight)));
    return quizAt(p, quiz, width, u, m.s, std::move(cutQuestion), headline, std::move(m.explanation));
}

breakLayout layoutBreak(painter& p, const breakState& state, instant now, float w, float h, float d) {
    breakLayout L;
    L.u = std::min(d, h / 820);
    const float u = L.u;
    L.cx = w / 2;
    L.half = std::min(0.3f * w, 380 * u);
    L.colLeft = L.cx - L.half;
    L.left = state.end - now;
    const duration total = state.end - state.start;
    const duration leftC = std::max(L.left, duration::zero());
    L.frac = total < 1ns ? 1.0f
                         : static_cast<float>(static_cast<double>(leftC.count()) / static_cast<double>(total.count()));
    L.day = state.daytime ? 1.0f : 0.0f;
    L.quizOn = L.left >= 1ns && showsQuestion(state.quiz.get());
    L.bottom = h - hintRoom * u;
    if (!L.quizOn) {
        L.r = 120 * u;
        L.cy = 0.4f * h;
        L.c = 74 * u;
        L.e = L.colLeft;
    } else {
        const float k = 0.26f * u;
        L.r = 70 * u;
        L.c = 46 * u;
        L.padTop = 16 * u + 157 * k;
        L.padBottom = 18 * u + 162 * k;
        L.padSide = 22 * u + 160 * k;
        // Title, ring and frame stand between 10 u from the top and the hints.
        const float above = 54 * u + 2 * L.r + 30 * u;
        const float room = L.bottom - 10 * u - above - L.padTop - L.padBottom;
        L.quiz = quizLayout(p, *state.quiz, 2 * L.half, u, room);
        L.q = L.quiz.height;
        L.frameH = L.padTop + L.q + L.padBottom;
        L.top = std::max(10 * u, (L.bottom - (above + L.frameH)) / 2);
        L.cy = L.top + 54 * u + L.r;
        L.frameY = L.cy + L.r + 30 * u;
        L.frameX = L.colLeft - L.padSide;
        L.frameW = 2 * L.padSide + 2 * L.half;
        L.e = L.frameX;
    }
    L.ringTop = L.cy - L.r;
    L.below = L.cy + L.r + 44 * u;
    return L;
}

std::vector<std::string> hintLines(const breakState& state, bool allowSkip) {
    std::vector<std::string> lines;
    if (state.quiz && state.quiz->asking()) {
        std::string answer =
            state.quiz->cur->choices.size() < 4 ? "Réponds avec 1, 2 ou 3" : "Réponds avec 1, 2, 3 ou 4";
        if (state.quiz->challenging()) answer += "\u00A0: trois bonnes réponses terminent la pause";
        lines.push_back(std::move(answer));
    }
    std::string keys;
    if (allowSkip) keys = "Maintiens Échap pour passer";
    if (state.canSnooze && !state.snoozedAt.isSet()) {
        if (!keys.empty()) keys += separator;
        keys += "R pour reporter de 5 min";
    }
    if (!keys.empty()) lines.push_back(std::move(keys));
    return lines;
}

std::string quizHeader(const quizSession& quiz) {
    std::string header = spaced("Quiz");
    header += separator;
    header += spaced(themeShortLabel(quiz.cur->Theme));
    if (quiz.cur->hard()) {
        header += separator;
        header += spaced("Difficile");
    }
    if ((quiz.mode == "pause" || quiz.lost) && quiz.asked > 0) {
        header += separator;
        header += format("%d / %d", quiz.score, quiz.asked);
    }
    return header;
}

quizVerdict quizFeedback(const quizSession& q) {
    const bool running = q.mode == "passer" && !q.lost;
    if (q.right()) {
        const std::string& explain = q.cur->Explain;
        if (q.skipAt.isSet()) return {"Trois sur trois, pause terminée !", colourRight, explain};
        if (running && 3 - q.wins == 1) return {"Bonne réponse ! Plus qu'une.", colourRight, explain};
        if (running) return {"Bonne réponse ! Plus que " + std::to_string(3 - q.wins) + ".", colourRight, explain};
        static constexpr const char* cheers[3] = {"Bonne réponse !", "Exactement !", "Bien vu !"};
        return {cheers[((q.score % 3) + 3) % 3], colourRight, explain};
    }
    const std::string reveal = revealText(*q.cur);
    if (q.lost && q.lostAt == q.answeredAt) return {"Défi perdu… on continue pour le plaisir.", colourQuestion, reveal};
    if (running && 3 - q.errors == 1) return {"Raté ! Plus qu'une erreur permise.", colourQuestion, reveal};
    if (running) return {format("Raté ! Encore %d erreurs permises.", 3 - q.errors), colourQuestion, reveal};
    return {"Pas tout à fait…", colourQuestion, reveal};
}

void drawCard(painter& p, std::string_view category, std::string_view text, std::string_view source, float w,
              float cx, float y, float half, float u, float bottom, const skyInk& ink) {
    const std::string_view heading = cardHeading(category);
    if (!heading.empty())
        p.text(spaced(heading), fontSemiBold, 11 * u, ink.heading, {0, y, w, 18 * u}, textMiddle | textPlate);
    std::string body(text);
    if (category == "citations") body = "«\u00A0" + body + "\u00A0»";
    body = typoSpacer(body);
    const float ty = y + 30 * u;
    const float sourceRoom = source.empty() ? 0 : 14 * u + 24 * u;
    const fittedText fit = fitText(p, body, fontMedium, cardTextSize * u, cardTextMinSize * u, 2 * half,
                                   bottom - ty - sourceRoom);
    const float hc =
        p.text(fit.text, fontMedium, fit.size, ink.card, {cx - half, ty, 2 * half, 160 * u}, textPlate);
    if (!source.empty())
        p.text(source, fontItalic, 15 * u, ink.label, {0, ty + hc + 14 * u, w, 24 * u}, textPlate);
}

void drawChallenge(painter& p, const quizSession& quiz, float cx, float y, float u) {
    const float r = 5.5f * u;
    for (int i = 0; i < 3; ++i) {
        const float wx = cx - 20.5f * u - static_cast<float>(2 - i) * 18 * u;
        p.disc(quiz.wins > i ? colourGold : colourDotOff, {wx - r, y - r, 2 * r, 2 * r});
        const float ex = cx + 20.5f * u + static_cast<float>(i) * 18 * u;
        p.disc(quiz.errors > i ? colourCoral : colourDotOff, {ex - r, y - r, 2 * r, 2 * r});
    }
}

void drawQuiz(painter& p, const quizSession& quiz, instant now, float x, float y, float wq, const quizMetrics& m,
              float u) {
    if (!quiz.cur) return;
    const shownQuestion& Q = *quiz.cur;
    const float U = u * m.s;
    if (quiz.cheering(now)) {
        const float ly = y + 9 * U;
        p.line(colourGold, 30 * U, x + 0.15f * wq + 15 * U, ly, x + 0.85f * wq - 15 * U, ly);
        p.text(typoSpacer(quiz.cheer.text), fontMedium, 15 * U, colourCheerText, {x, ly - 15 * U, wq, 30 * U},
               textMiddle);
    } else {
        p.text(quizHeader(quiz), fontSemiBold, 11 * U, colourQuizHeader, {x, y, wq, 18 * U}, textMiddle);
    }

    const float qy = y + 28 * U;
    if (m.codeH > 0) {
        const float codeY = y + m.codeY, mid = codeY + m.codeH / 2;
        p.line(colourCodeBack, m.codeH, x + m.codeH / 2, mid, x + wq - m.codeH / 2, mid);
        const auto lines = splitLines(Q.Code);
        for (std::size_t i = 0; i < lines.size(); ++i)
            p.text(withNoBreakSpaces(lines[i]), fontMono, 15 * U, colourCodeText,
                   {x + 30 * U, codeY + 12 * U + static_cast<float>(i) * 20 * U, wq - 60 * U, 20 * U},
                   textMiddle | textLeft);
    }

    if (quiz.chosen < 0) {
        p.text(m.question, fontMedium, 25 * U, colourQuestion, {x, qy, wq, 0}, 0);
    } else {
        const quizVerdict v = quizFeedback(quiz);
        p.text(typoSpacer(v.headline), fontMedium, 25 * U, v.colour, {x, qy, wq, 0}, 0);
        p.text(m.explanation, fontItalic, 15 * U, colourExplain, {x, y + m.explainY, wq, 0}, 0);
    }

    float rowY = y + m.choicesTop;
    for (int i = 0; i < static_cast<int>(Q.choices.size()); ++i) {
        const choiceColours c = choiceColoursFor(quiz, i);
        const float rh = m.rows[static_cast<std::size_t>(i)], mid = rowY + rh / 2, bx = x + m.rowH / 2;
        drawRow(p, c.row, x, rowY, wq, rh, m.rowH / 2);
        const rectF bubble{bx - 13 * U, mid - 13 * U, 26 * U, 26 * U};
        p.disc(c.bubble, bubble);
        p.text(std::to_string(i + 1), fontSemiBold, 13 * U, c.number, bubble, textMiddle);
        p.text(typoSpacer(Q.choice(i)), fontRegular, 17 * U, c.text, {bx + 27 * U, rowY, wq - m.rowH - 33 * U, rh},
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
    const bool photo = state.landscape && p.backdrop(state.bg.get(), L.day, L.e - 28 * u, w - L.e + 28 * u);
    painter& q = photo ? static_cast<painter&>(shadowed) : p;
    if (!photo) {
        const skyPlacement at = placeSky(w, h, u, L.cx, L.half, L.ringTop, L.day);
        q.sky(L.day, at.sunX / w);
        drawStars(q, state.start, now, w, h, u, L.cx, L.cy, L.r, L.day);
        drawSkyElements(q, state.start, now, w, h, u, L.day, at);
    }

    if (state.character) drawCharacter(q, state, now, w, h, u, L.e);

    const rectF ring{L.cx - L.r, L.ringTop, 2 * L.r, 2 * L.r};
    q.ellipse(colourTrack, 2 * u, ring);
    if (L.frac > 0.001f) {
        const float a = (1 - L.frac) * 360 - 90;
        q.arc(colourGold, 3 * u, ring, a, L.frac * 360);
        const double rad = static_cast<double>(a) * std::numbers::pi / 180;
        drawSun(q, static_cast<float>(L.cx + std::cos(rad) * L.r), static_cast<float>(L.cy + std::sin(rad) * L.r), u);
    }
    const skyInk ink = skyInkFor(L.day);
    q.text(spaced("Pause"), fontSemiBold, 12 * u, ink.label, {0, L.ringTop - 54 * u, w, 24 * u},
           textMiddle | textPlate);
    q.text(countdownText(L.left), fontLight, L.c, ink.cream,
           {L.cx - L.r, L.ringTop - 0.06f * L.c, 2 * L.r, 2 * L.r}, textMiddle | textPlate);

    if (L.left < 1ns) {
        q.text("Bon retour.", fontMedium, 34 * u, ink.cream, {0, L.below + 14 * u, w, 50 * u}, textPlate);
    } else if (L.quizOn) {
        const quizSession& quiz = *state.quiz;
        if (quiz.mode != "passer" || quiz.lost) {
            if (quiz.progress) {
                const progressView v = quiz.progress->view(now);
                std::string line = format("Niveau %d", v.Level);
                if (v.Streak >= 2) {
                    line += separator;
                    line += format("série de %d jours", static_cast<int>(v.Streak));
                }
                q.text(line, fontSemiBold, 12 * u, ink.label, {0, L.frameY - 27 * u, w, 22 * u},
                       textMiddle | textPlate);
            }
        } else {
            drawChallenge(q, quiz, L.cx, L.frameY - 15 * u, u);
        }
        painter& panel = p;  // the quiz panel has no shadows
        drawFrame(panel, L.frameX, L.frameY, L.frameW, L.frameH, u);
        drawQuiz(panel, quiz, now, L.colLeft, L.frameY + L.padTop, 2 * L.half, L.quiz, u);
    } else {
        drawCard(q, state.card.Category, state.card.Text, state.card.Source, w, L.cx, L.below, L.half, u,
                 L.bottom, ink);
    }

    if (auto pic = state.shownPicture(now)) {
        drawPicture(q, pic->name, pic->caption, pictureSide(state, now), w, h, u, L.e - 28 * u,
                    L.quizOn ? L.frameY + L.frameH / 2 : 0.45f * h);
    }

    if (L.left < 1ns) return;  // the farewell shows no hints

    const auto hints = hintLines(state, allowSkip);
    const int n = static_cast<int>(hints.size());
    for (int i = 0; i < n; ++i)
        q.text(hints[static_cast<std::size_t>(i)], fontSemiBold, 13 * u, ink.hint,
               {0, h - 92 * u - static_cast<float>(n - 1 - i) * 24 * u, w, 22 * u}, textMiddle | textPlate);

    if (state.escDownAt.isSet()) {
        const duration held = now - state.escDownAt;
        const double pr = progress(held, escapeHold(allowSkip));
        if (!allowSkip && held > emergencyLineAfter)
            q.text("Sortie d'urgence\u00A0: continue de maintenir Échap", fontSemiBold, 13 * u, ink.hint,
                   {0, h - 42 * u, w, 22 * u}, textMiddle | textPlate);
        const float y = h - 54 * u, x0 = L.cx - 60 * u;
        q.line(colourTrack, 2 * u, x0, y, x0 + 120 * u, y);
        q.line(colourGold, 2 * u, x0, y, x0 + 120 * u * static_cast<float>(pr), y);
    }
}

}  // namespace kalmeo
