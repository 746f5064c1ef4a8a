// The break screen fits every screen: on short, narrow, portrait and 4K screens,
// with the longest texts of the content, the frame, the question, the
// explanation, the choices, the card and the key hints never overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/cards.hpp"
#include "content/content_fixtures.hpp"
#include "content/content_tables.hpp"
#include "content/questions.hpp"
#include "overlay/break_screen.hpp"
#include "render/canvas.hpp"
#include "render/fonts.hpp"
#include "render/recording_painter.hpp"
#include "render/typography.hpp"

namespace kalmeo {
namespace {

const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

// Records each text with the box its lines really take, measured with the
// program's fonts as the software painter lays them out.
class boxPainter : public test::recordingPainter {
public:
    test::canvas ruler{1, 1, &overlayFonts()};
    std::vector<rectF> boxes;  // one per recorded call; texts as measured

    float measure(std::string_view s, fontRole role, float size, float width) override {
        return ruler.p.measure(s, role, size, width);
    }
    float text(std::string_view s, fontRole role, float size, std::uint32_t c, rectF r, int flags) override {
        recordingPainter::text(s, role, size, c, r, flags);
        const float h = measure(s, role, size, r.W);
        const float y = (flags & textMiddle) ? r.Y + (r.H - h) / 2 : r.Y;
        boxes.resize(calls.size() - 1);
        boxes.push_back({r.X, y, r.W, h});
        return h;
    }
    // The measured boxes of the texts drawn in this colour and face.
    std::vector<rectF> textBoxes(std::uint32_t colour, fontRole role) const {
        std::vector<rectF> out;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].op == "text" && calls[i].colour == colour && calls[i].role == role && i < boxes.size())
                out.push_back(boxes[i]);
        return out;
    }
};

bool intersects(rectF a, rectF b) {
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

std::string describe(rectF r) {
    return "(" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.W) + " × " +
           std::to_string(r.H) + ")";
}

void expectApart(rectF a, rectF b, const std::string& what) {
    EXPECT_FALSE(intersects(a, b)) << what << " : " << describe(a) << " et " << describe(b);
}

void expectInside(rectF inner, rectF outer, const std::string& what) {
    const float eps = 0.01f;
    EXPECT_TRUE(inner.X >= outer.X - eps && inner.Y >= outer.Y - eps && inner.X + inner.W <= outer.X + outer.W + eps &&
                inner.Y + inner.H <= outer.Y + outer.H + eps)
        << what << " : " << describe(inner) << " hors de " << describe(outer);
}

struct screenCase {
    float w, h, d;
};
const screenCase screens[] = {{1920, 1080, 1}, {1920, 1080, 1.5f}, {1366, 768, 1.25f}, {1280, 720, 1},
                              {1024, 768, 1},  {800, 600, 1},      {1080, 1920, 1},    {3840, 2160, 2}};

std::vector<const Question*> allQuestions() {
    std::vector<const Question*> all;
    for (const auto& q : bank()) all.push_back(&q);
    for (const auto& [code, pack] : countryPacks())
        for (const auto& q : pack.Questions) all.push_back(&q);
    for (const auto& j : jobs())
        for (const auto& q : j.Questions) all.push_back(&q);
    return all;
}

template <class Key>
const Question* longestBy(Key key) {
    const auto all = allQuestions();
    return *std::max_element(all.begin(), all.end(), [&](const Question* a, const Question* b) {
        return key(*a) < key(*b);
    });
}

// The hints' lines as bands across the central content (frame or column):
// nothing of the centre may reach their height.
std::vector<rectF> hintBands(const boxPainter& p, const breakState& b, float left, float width) {
    std::vector<rectF> out;
    for (const std::string& line : hintLines(b, true))
        for (std::size_t i = 0; i < p.calls.size(); ++i)
            if (p.calls[i].op == "text" && p.calls[i].text == line) out.push_back({left, p.boxes[i].Y, width, p.boxes[i].H});
    return out;
}

struct quizCase {
    const char* name;
    const Question* question;
    bool answeredWrong;
};

class BreakScreenFit : public testing::builtinContentTest {};

TEST_F(BreakScreenFit, QuizBoxesNeverMeetOnAnyScreen) {
    const Question* longQuestion = longestBy([](const Question& q) { return q.Code.empty() ? q.Text.size() : 0; });
    const Question* sixLines =
        longestBy([](const Question& q) { return std::count(q.Code.begin(), q.Code.end(), '\n'); });
    ASSERT_EQ(std::count(sixLines->Code.begin(), sixLines->Code.end(), '\n'), 5);
    const Question* longExplain = longestBy([](const Question& q) { return q.Explain.size() + q.Choices[0].size(); });
    const Question* longChoices = longestBy([](const Question& q) {
        std::size_t m = 0;
        for (const auto& c : q.Choices) m = std::max(m, c.size());
        return m;
    });
    for (const quizCase& qc : {quizCase{"question la plus longue", longQuestion, false},
                               quizCase{"question la plus longue, répondue", longQuestion, true},
                               quizCase{"code de six lignes", sixLines, false},
                               quizCase{"code de six lignes, répondu", sixLines, true},
                               quizCase{"explication la plus longue", longExplain, true},
                               quizCase{"réponses les plus longues", longChoices, false}}) {
        for (const screenCase& sc : screens) {
            SCOPED_TRACE(::testing::Message() << qc.name << " à " << sc.w << "x" << sc.h << " @" << sc.d);
            breakState b = newBreakState(t0, 5min, Card{"proverbes", "Qui va lentement va loin.", "Proverbe"});
            b.canSnooze = true;
            b.daytime = false;  // the hints and sources in their night colours
            const Question q = *qc.question;
            b.startQuiz("pause", [q] { return std::optional<Question>(q); });
            instant t = t0 + 4s;
            while (!b.quiz->asking()) b.step(t += 100ms, true);
            if (qc.answeredWrong) {
                const int n = static_cast<int>(b.quiz->cur->choices.size());
                ASSERT_TRUE(b.answer((b.quiz->cur->answer + 1) % n, t));
            }
            t += 500ms;

            boxPainter p;
            const breakLayout L = layoutBreak(p, b, t, sc.w, sc.h, sc.d);
            ASSERT_TRUE(L.quizOn);
            drawBreak(p, b, t, true, sc.w, sc.h, sc.d);

            const rectF frame{L.frameX, L.frameY, L.frameW, L.frameH};
            const float u = L.u, U = u * L.quiz.s;
            const rectF content{L.colLeft, L.frameY + L.padTop, 2 * L.half, L.q};
            EXPECT_GE(L.top, 10 * u - 0.01f);
            EXPECT_LE(L.frameY + L.frameH, sc.h - 128 * u + 0.01f);
            const auto hints = hintBands(p, b, L.frameX, L.frameW);
            EXPECT_EQ(hints.size(), qc.answeredWrong ? 1u : 2u);
            for (rectF hint : hints) expectApart(frame, hint, "cadre et consignes");

            // The rows, one under the other, inside the content; each choice's text inside its row.
            std::vector<rectF> rows;
            float y = content.Y + L.quiz.choicesTop;
            for (float rh : L.quiz.rows) {
                rows.push_back({content.X, y, content.W, rh});
                y += rh + L.quiz.gap;
            }
            ASSERT_EQ(rows.size(), b.quiz->cur->choices.size());
            expectInside(rows.back(), content, "dernière réponse dans le cadre");
            const auto choiceTexts = p.textBoxes(0xFF262A3C, fontRegular);
            const auto greyTexts = p.textBoxes(0xFFA5AAB8, fontRegular);
            EXPECT_EQ(choiceTexts.size() + greyTexts.size(), rows.size());
            for (const auto& list : {choiceTexts, greyTexts})
                for (rectF c : list) {
                    const auto row = std::find_if(rows.begin(), rows.end(), [&](rectF r) {
                        return c.Y + c.H / 2 > r.Y && c.Y + c.H / 2 < r.Y + r.H;
                    });
                    ASSERT_NE(row, rows.end()) << describe(c);
                    expectInside(c, *row, "texte de réponse dans sa ligne");
                }

            // The question or the headline and the explanation above the rows; the code block between.
            // (The caption of an illustration, in the same colours, stands in a side margin.)
            std::vector<rectF> above;
            for (const auto& [colour, role] : {std::pair{colourQuestion, fontMedium}, std::pair{colourExplain, fontItalic},
                                               std::pair{colourRight, fontMedium}})
                for (rectF r : p.textBoxes(colour, role))
                    if (r.X + r.W / 2 > content.X && r.X + r.W / 2 < content.X + content.W) above.push_back(r);
            EXPECT_EQ(above.size(), qc.answeredWrong ? 2u : 1u);
            if (L.quiz.codeH > 0) {
                const rectF code{content.X, content.Y + L.quiz.codeY, content.W, L.quiz.codeH};
                for (rectF r : above) expectApart(r, code, "texte et code");
                for (rectF row : rows) expectApart(code, row, "code et réponses");
            }
            for (rectF r : above) {
                expectInside(r, content, "texte dans le cadre");
                for (rectF row : rows) expectApart(r, row, "texte et réponses");
            }
            EXPECT_GE(L.quiz.s, 0.7f);
            EXPECT_GE(U, 0.7f * u);
        }
    }
}

TEST_F(BreakScreenFit, CardsEndAboveTheHintsOnAnyScreen) {
    const Card* longest = &*std::max_element(cards().begin(), cards().end(),
                                             [](const Card& a, const Card& b) { return a.Text.size() < b.Text.size(); });
    std::string message;
    while (message.size() < 500) message += "Respire, étire-toi et regarde au loin pendant quelques secondes. ";
    message.resize(500);
    for (const Card& card : {*longest, Card{"perso", message, ""}}) {
        const std::string full =
            typoSpacer(card.Category == "citations" ? "«\u00A0" + card.Text + "\u00A0»" : card.Text);
        for (const screenCase& sc : screens) {
            SCOPED_TRACE(::testing::Message() << card.Text.substr(0, 30) << " à " << sc.w << "x" << sc.h << " @"
                                              << sc.d);
            breakState b = newBreakState(t0, 5min, card);
            b.canSnooze = true;
            b.daytime = false;
            boxPainter p;
            const instant t = t0 + 60s;
            const breakLayout L = layoutBreak(p, b, t, sc.w, sc.h, sc.d);
            drawBreak(p, b, t, true, sc.w, sc.h, sc.d);
            const auto body = p.textBoxes(colourCardText, fontMedium);
            ASSERT_EQ(body.size(), 1u);
            std::vector<rectF> boxes = body;
            for (rectF r : p.textBoxes(colourLavender, fontItalic)) boxes.push_back({L.colLeft, r.Y, 2 * L.half, r.H});
            EXPECT_EQ(boxes.size(), card.Source.empty() ? 1u : 2u);
            const auto hints = hintBands(p, b, L.colLeft, 2 * L.half);
            ASSERT_EQ(hints.size(), 1u);
            for (rectF c : boxes) {
                expectApart(c, hints[0], "carte et consignes");
                EXPECT_LE(c.Y + c.H, sc.h - 128 * L.u + 0.01f);
            }
            // Shrunk within limits, and cut with an ellipsis only when that is not enough.
            const test::paintCall* drawn = nullptr;
            for (const auto& c : p.calls)
                if (c.op == "text" && c.colour == colourCardText) drawn = &c;
            ASSERT_NE(drawn, nullptr);
            EXPECT_GE(drawn->width, 18 * L.u - 0.01f);
            if (drawn->text != full) {
                EXPECT_TRUE(drawn->text.ends_with("…")) << drawn->text;
                EXPECT_FLOAT_EQ(drawn->width, 18 * L.u);
            }
        }
    }
}

}  // namespace
}  // namespace kalmeo
