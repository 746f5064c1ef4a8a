#include "overlay/break_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "content/cards.hpp"
#include "content/questions.hpp"
#include "overlay/character.hpp"
#include "overlay/typography.hpp"
#include "render/frame.hpp"
#include "render/pictures.hpp"
#include "render/shadowed_text.hpp"
#include "render/sky_scene.hpp"

namespace kalmeo {

namespace {

constexpr duration skipHold = 2s;
constexpr duration emergencyHold = 10s;
constexpr duration emergencyLineAfter = 600ms;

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

// The panel and the illustration frames have no shadows.
painter& unshadowed(painter& p) {
    if (auto* s = dynamic_cast<shadowedText*>(&p)) return s->wrapped;
    return p;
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

int pictureSide(breakState& state, instant now) { return state.character ? -state.place(now).stop.side : 1; }

std::string countdownText(duration left) {
    const duration l = std::max(left, duration::zero());
    const double secs =
        static_cast<double>(l.count() / 1'000'000'000) + static_cast<double>(l.count() % 1'000'000'000) / 1e9;
    const int s = static_cast<int>(std::ceil(secs));
    return format("%d:%02d", s / 60, s % 60);
}

quizMetrics quizLayout(const Question& question, float u) {
    if (question.Code.empty()) return {0, 128 * u, 40 * u, 8 * u};
    const float lines = static_cast<float>(std::count(question.Code.begin(), question.Code.end(), '\n') + 1);
    const float codeH = lines * 20 * u + 24 * u;
    return {codeH, 70 * u + codeH + 48 * u, 36 * u, 7 * u};
}

float quizContentHeight(const quizSession& quiz, float u) {
    if (!quiz.cur) return 0;
    const quizMetrics m = quizLayout(*quiz.cur, u);
    const float n = static_cast<float>(quiz.cur->choices.size());
    return m.choicesTop + n * m.rowH + (n - 1) * m.gap;
}

breakLayout layoutBreak(const breakState& state, instant now, float w, float h, float d) {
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
    if (!L.quizOn) {
        L.r = 120 * u;
        L.cy = 0.4f * h;
        L.c = 74 * u;
        L.e = L.colLeft;
    } else {
        const float k = 0.26f * u;
        L.q = quizContentHeight(*state.quiz, u);
        L.r = 70 * u;
        L.c = 46 * u;
        L.padTop = 16 * u + 157 * k;
        L.padBottom = 18 * u + 162 * k;
        L.padSide = 22 * u + 160 * k;
        L.frameH = L.padTop + L.q + L.padBottom;
        L.top = std::max(10 * u, (h - 128 * u - (2 * L.r + 54 * u + 30 * u + L.frameH)) / 2);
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
        if (state.quiz->challenging()) answer += " : trois bonnes réponses terminent la pause";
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
    const std::string reveal = "C'était «\u00A0" + q.cur->choice(q.cur->answer) + "\u00A0». " + q.cur->Explain;
    if (q.lost && q.lostAt == q.answeredAt) return {"Défi perdu… on continue pour le plaisir.", colourQuestion, reveal};
    if (running && 3 - q.errors == 1) return {"Raté ! Plus qu'une erreur permise.", colourQuestion, reveal};
    if (running) return {format("Raté ! Encore %d erreurs permises.", 3 - q.errors), colourQuestion, reveal};
    return {"Pas tout à fait…", colourQuestion, reveal};
}

void drawCard(painter& p, std::string_view category, std::string_view text, std::string_view source, float w,
              float cx, float y, float half, float u) {
    const std::string_view heading = cardHeading(category);
    if (!heading.empty())
        p.text(spaced(heading), fontSemiBold, 11 * u, colourCardHeading, {0, y, w, 18 * u}, textMiddle);
    std::string body(text);
    if (category == "citations") body = "«\u00A0" + body + "\u00A0»";
    body = typoSpacer(body);
    const float ty = y + 30 * u;
    const float hc = p.text(body, fontMedium, 28 * u, colourCardText, {cx - half, ty, 2 * half, 160 * u}, 0);
    if (!source.empty()) p.text(source, fontItalic, 15 * u, colourLavender, {0, ty + hc + 14 * u, w, 24 * u}, 0);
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

void drawQuiz(painter& p, const quizSession& quiz, instant now, float x, float y, float wq, float /*height*/,
              float u) {
    if (!quiz.cur) return;
    const shownQuestion& Q = *quiz.cur;
    if (quiz.cheering(now)) {
        const float ly = y + 9 * u;
        p.line(colourGold, 30 * u, x + 0.15f * wq + 15 * u, ly, x + 0.85f * wq - 15 * u, ly);
        p.text(quiz.cheer.text, fontMedium, 15 * u, colourCheerText, {x, ly - 15 * u, wq, 30 * u}, textMiddle);
    } else {
        p.text(quizHeader(quiz), fontSemiBold, 11 * u, colourQuizHeader, {x, y, wq, 18 * u}, textMiddle);
    }

    const quizMetrics m = quizLayout(Q, u);
    const float qy = y + 28 * u;
    if (m.codeH > 0) {
        const float codeY = qy + 42 * u, mid = codeY + m.codeH / 2;
        p.line(colourCodeBack, m.codeH, x + m.codeH / 2, mid, x + wq - m.codeH / 2, mid);
        const auto lines = splitLines(Q.Code);
        for (std::size_t i = 0; i < lines.size(); ++i)
            p.text(withNoBreakSpaces(lines[i]), fontMono, 15 * u, colourCodeText,
                   {x + 30 * u, codeY + 12 * u + static_cast<float>(i) * 20 * u, wq - 60 * u, 20 * u},
                   textMiddle | textLeft);
    }

    if (quiz.chosen < 0) {
        p.text(typoSpacer(Q.Text), fontMedium, 25 * u, colourQuestion, {x, qy, wq, 0}, 0);
    } else {
        const quizVerdict v = quizFeedback(quiz);
        const float hh = p.text(v.headline, fontMedium, 25 * u, v.colour, {x, qy, wq, 0}, 0);
        const float by = m.codeH > 0 ? qy + 42 * u + m.codeH + 8 * u : qy + hh + 6 * u;
        p.text(typoSpacer(v.body), fontItalic, 15 * u, colourExplain, {x, by, wq, 0}, 0);
    }

    for (int i = 0; i < static_cast<int>(Q.choices.size()); ++i) {
        const choiceColours c = choiceColoursFor(quiz, i);
        const float rowY = y + m.choicesTop + static_cast<float>(i) * (m.rowH + m.gap);
        const float mid = rowY + m.rowH / 2, bx = x + m.rowH / 2;
        p.line(c.row, m.rowH, bx, mid, x + wq - m.rowH / 2, mid);
        const rectF bubble{bx - 13 * u, mid - 13 * u, 26 * u, 26 * u};
        p.disc(c.bubble, bubble);
        p.text(std::to_string(i + 1), fontSemiBold, 13 * u, c.number, bubble, textMiddle);
        p.text(Q.choice(i), fontRegular, 17 * u, c.text, {bx + 27 * u, rowY, wq - m.rowH - 33 * u, m.rowH},
               textMiddle | textLeft);
    }
}

void drawBreak(painter& p, breakState& state, instant now, bool allowSkip, float w, float h, float d) {
    const breakLayout L = layoutBreak(state, now, w, h, d);
    const float u = L.u;
    // Background: a photo backdrop, whose texts then get a soft shadow, or the
    // painted sky whenever no photo could be painted.
    shadowedText shadowed(p, u);
    const bool photo = state.landscape && p.backdrop(state.bg.get(), L.day, L.e - 28 * u, w - L.e + 28 * u);
    painter& q = photo ? static_cast<painter&>(shadowed) : p;
    if (!photo) {
        const skyPlacement at = placeSky(w, h, u, L.cx, L.half, L.ringTop, L.day);
        q.sky(L.day, at.sunX / w);
        drawStars(q, state, now, w, h, u, L.cx, L.cy, L.r, L.day);
        drawSkyElements(q, state, now, w, h, u, L.day, at);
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
    q.text(spaced("Pause"), fontSemiBold, 12 * u, colourLavender, {0, L.ringTop - 54 * u, w, 24 * u}, textMiddle);
    q.text(countdownText(L.left), fontLight, L.c, colourCream, {L.cx - L.r, L.ringTop - 0.06f * L.c, 2 * L.r, 2 * L.r},
           textMiddle);

    if (L.left < 1ns) {
        q.text("Bon retour.", fontMedium, 34 * u, colourCream, {0, L.below + 14 * u, w, 50 * u}, 0);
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
                q.text(line, fontSemiBold, 12 * u, colourLavender, {0, L.frameY - 27 * u, w, 22 * u}, textMiddle);
            }
        } else {
            drawChallenge(q, quiz, L.cx, L.frameY - 15 * u, u);
        }
        painter& panel = unshadowed(q);
        drawFrame(panel, L.frameX, L.frameY, L.frameW, L.frameH, u);
        drawQuiz(panel, quiz, now, L.colLeft, L.frameY + L.padTop, 2 * L.half, L.q, u);
    } else {
        drawCard(q, state.card.Category, state.card.Text, state.card.Source, w, L.cx, L.below, L.half, u);
    }

    if (auto pic = state.shownPicture(now)) {
        drawPicture(q, pic->name, pic->caption, pictureSide(state, now), w, h, u, L.e - 28 * u,
                    L.quizOn ? L.frameY + L.frameH / 2 : 0.45f * h);
    }

    if (L.left < 1ns) return;  // the farewell shows no hints

    const auto hints = hintLines(state, allowSkip);
    const int n = static_cast<int>(hints.size());
    for (int i = 0; i < n; ++i)
        q.text(hints[static_cast<std::size_t>(i)], fontSemiBold, 13 * u, colourHint,
               {0, h - 92 * u - static_cast<float>(n - 1 - i) * 24 * u, w, 22 * u}, textMiddle);

    if (state.escDownAt.isSet()) {
        const duration held = now - state.escDownAt;
        const double pr = progress(held, allowSkip ? skipHold : emergencyHold);
        if (!allowSkip && held > emergencyLineAfter)
            q.text("Sortie d'urgence : continue de maintenir Échap", fontSemiBold, 13 * u, colourHint,
                   {0, h - 42 * u, w, 22 * u}, textMiddle);
        const float y = h - 54 * u, x0 = L.cx - 60 * u;
        q.line(colourTrack, 2 * u, x0, y, x0 + 120 * u, y);
        q.line(colourGold, 2 * u, x0, y, x0 + 120 * u * static_cast<float>(pr), y);
    }
}

}  // namespace kalmeo
