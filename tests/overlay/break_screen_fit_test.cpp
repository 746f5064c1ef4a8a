// The break screen fits every screen: on short, narrow, portrait and 4K screens,
// with the longest texts of the content, the frame, the question, the
// explanation, the choices, the card and the key hints never overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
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
#include "render/frame.hpp"
#include "render/pictures.hpp"
#include "render/text_layout.hpp"
#include "render/typography.hpp"

namespace kalmeo {
namespace break_screen_fit_test {

// One fixed start instant, so every break below is laid out at the same points of its timeline.
const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

// Records each text with the box its lines really take, measured with the
// program's fonts as the software painter lays them out.
class boxPainter : public test::recordingPainter {
public:
    // A 1×1 canvas used only for its painter's measure and fonts. Measures then match what the
    // software painter draws.
    test::canvas ruler{1, 1, &overlayFonts()};
    // Indexed like calls, so boxes[i] belongs to calls[i]; entries for calls that are not texts
    // stay default.
    std::vector<rectF> boxes;  // one per recorded call; texts as measured
    // Indexed like calls as well; each entry is a list with one box per laid-out line, empty for
    // calls that are not texts.
    std::vector<std::vector<rectF>> lines;  // one per recorded call: each text line's own extent

    // layoutBreak sizes its boxes through this measure, so the layout and the boxes recorded by
    // text() use the same metrics.
    float measure(std::string_view s, fontRole role, float size, float width) override {
        return ruler.p.measure(s, role, size, width);
    }
    // Records the call, then lays the text out again with the same face and flags (minus
    // textScrim) to get its real height. With textMiddle the block is centred in r: r.H 100 and h
    // 40 put its top at r.Y + 30.
    float text(std::string_view s, fontRole role, float size, std::uint32_t c, rectF r, int flags) override {
        recordingPainter::text(s, role, size, c, r, flags);
        fontFace& face = overlayFonts().face(role, size);
        const placedText placed = placeText(face, s, r, flags & ~textScrim);
        const float h = placed.height;
        const float y = (flags & textMiddle) ? r.Y + (r.H - h) / 2 : r.Y;
        // Relies on the base text() having just appended exactly one call. Padding to calls.size()
        // − 1 and then pushing one box leaves boxes[i] aligned with calls[i].
        boxes.resize(calls.size() - 1);
        boxes.push_back({r.X, y, r.W, h});
        lines.resize(calls.size() - 1);
        lines.emplace_back();
        // Each line's box takes the line's x and width, its top at baseline minus ascent, and the
        // face's line height. All values are divided by 64 to reach r's units.
        for (const placedLine& l : placed.lines)
            lines.back().push_back({static_cast<float>(l.x) / 64, static_cast<float>(l.baseline - face.ascent()) / 64,
                                    static_cast<float>(l.width) / 64, static_cast<float>(face.lineHeight()) / 64});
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

// Strict comparisons, so boxes that only touch do not count. A box ending at X 10 and one starting
// at X 10 are apart.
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

// The 0.01 tolerance absorbs float rounding in the layout's sums.
void expectInside(rectF inner, rectF outer, const std::string& what) {
    const float eps = 0.01f;
    EXPECT_TRUE(inner.X >= outer.X - eps && inner.Y >= outer.Y - eps && inner.X + inner.W <= outer.X + outer.W + eps &&
                inner.Y + inner.H <= outer.Y + outer.H + eps)
        << what << " : " << describe(inner) << " hors de " << describe(outer);
}

struct screenCase {
    // Screen width and height in pixels, and the DPI scale.
    float w, h, d;
};
// Short, narrow, portrait and 4K screens, at several DPI scales.
const screenCase screens[] = {{1920, 1080, 1}, {1920, 1080, 1.5f}, {1366, 768, 1.25f}, {1280, 720, 1},
                              {1024, 768, 1},  {800, 600, 1},      {1080, 1920, 1},    {3840, 2160, 2}};

// Every text no smaller than 12 pixels at the DPI scale, and each of its lines
// inside its box and on the screen.
void expectTextsFit(const boxPainter& p, const screenCase& sc) {
    // Lines may spill half a pixel beyond their box or the screen before the check fails.
    const float eps = 0.5f;
    for (std::size_t i = 0; i < p.calls.size(); ++i) {
        const test::paintCall& c = p.calls[i];
        if (c.op != "text") continue;
        // For a text call, width is checked as the text's size. At scale 1.5 no text may be
        // smaller than 1.5 × minTextSize.
        EXPECT_GE(c.width, minTextSize * sc.d - 0.01f) << "trop petit : " << c.text;
        // p.lines[i] matches calls[i] because text() keeps both lists aligned.
        for (rectF l : p.lines[i]) {
            EXPECT_TRUE(l.X >= c.r.X - eps && l.X + l.W <= c.r.X + c.r.W + eps)
                << "ligne hors de sa boîte : " << describe(l) << " dans " << describe(c.r) << " : " << c.text;
            EXPECT_TRUE(l.X >= -eps && l.X + l.W <= sc.w + eps && l.Y >= -eps && l.Y + l.H <= sc.h + eps)
                << "ligne hors de l'écran : " << describe(l) << " : " << c.text;
        }
    }
}

// The lines' own extents of the texts drawn in this colour and face.
std::vector<rectF> lineBoxes(const boxPainter& p, std::uint32_t colour, fontRole role) {
    std::vector<rectF> out;
    for (std::size_t i = 0; i < p.calls.size(); ++i)
        if (p.calls[i].op == "text" && p.calls[i].colour == colour && p.calls[i].role == role)
            out.insert(out.end(), p.lines[i].begin(), p.lines[i].end());
    return out;
}

// The illustration's frame, found by its paper in a side margin (left of e or right of w − e).
std::optional<rectF> pictureFrame(const boxPainter& p, float w, float e, float u) {
    // Grows the first paper rectangle found in a side margin by fixed multiples of k into the
    // frame's outer box. The same k is used by expectCaptionOnPaper.
    const float k = 0.26f * 0.62f * u;
    for (const auto& c : p.calls)
        if (c.op == "rect" && c.colour == framePaper && (c.r.X + c.r.W <= e || c.r.X >= w - e))
            return rectF{c.r.X - 110 * k, c.r.Y - 118 * k, c.r.W + 221 * k, c.r.H + 244 * k};
    return std::nullopt;
}

// Caption and credit stand on the frame's paper, inside its moulding.
void expectCaptionOnPaper(const boxPainter& p, rectF frame, float u) {
    const float k = 0.26f * 0.62f * u;
    // The paper is the frame inset by 160k left and right, 157k at the top and 162k at the bottom.
    const rectF paper{frame.X + 160 * k, frame.Y + 157 * k, frame.W - 320 * k, frame.H - 157 * k - 162 * k};
    int inside = 0;
    // Caption and credit use the same colours as texts in the centre, so only lines that meet the
    // frame are checked.
    for (const auto& [colour, role] : {std::pair{colourQuestion, fontMedium}, std::pair{colourExplain, fontSemiBold}})
        for (rectF l : lineBoxes(p, colour, role))
            if (intersects(l, frame)) {
                expectInside(l, paper, "légende ou crédit sur le papier");
                ++inside;
            }
    // At least two lines on the paper: one for the caption and one for the credit.
    EXPECT_GE(inside, 2) << "a caption and a credit";
}

// Gathers every question of the built-in content: the main bank, every country pack and every job.
std::vector<const Question*> allQuestions() {
    std::vector<const Question*> all;
    for (const auto& q : bank()) all.push_back(&q);
    for (const auto& [code, pack] : countryPacks())
        for (const auto& q : pack.Questions) all.push_back(&q);
    for (const auto& j : jobs())
        for (const auto& q : j.Questions) all.push_back(&q);
    return all;
}

// max_element returns the first of equal maxima. It needs a non-empty content, since an empty one
// would dereference the end.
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
    // Each hint line is matched by its exact string to every text call showing it. Each match
    // becomes a band at that call's measured height, spanning the given horizontal range.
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

// The fixture provides the built-in content that bank(), cards() and pictures() read.
class BreakScreenFit : public testing::builtinContentTest {};

TEST_F(BreakScreenFit, QuizBoxesNeverMeetOnAnyScreen) {
    // Questions with code score 0, so this picks the longest question text among those without
    // code.
    const Question* longQuestion = longestBy([](const Question& q) { return q.Code.empty() ? q.Text.size() : 0; });
    const Question* sixLines =
        longestBy([](const Question& q) { return std::count(q.Code.begin(), q.Code.end(), '\n'); });
    // The most newlines in any code block is 5, i.e. six lines.
    ASSERT_EQ(std::count(sixLines->Code.begin(), sixLines->Code.end(), '\n'), 5);
    // Explanation and first choice counted together, since a wrong answer shows the explanation
    // above the choices.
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
            // The card is replaced by the quiz on screen; it only fills the state.
            breakState b = newBreakState(t0, 5min, Card{"proverbes", "Qui va lentement va loin.", "Proverbe"});
            b.canSnooze = true;
            b.daytime = false;  // the hints and sources in their night colours
            const Question q = *qc.question;
            // The supplier copies q, so each call returns the same question.
            b.startQuiz("pause", [q] { return std::optional<Question>(q); });
            instant t = t0 + 4s;
            while (!b.quiz->asking()) b.step(t += 100ms, true);
            if (qc.answeredWrong) {
                const int n = static_cast<int>(b.quiz->cur->choices.size());
                // (answer + 1) % n is always a wrong choice: answer 3 of 4 gives 0.
                ASSERT_TRUE(b.answer((b.quiz->cur->answer + 1) % n, t));
            }
            t += 500ms;

            boxPainter p;
            // Layout runs before drawing on the same painter, so it measures with the ruler fonts.
            const breakLayout L = layoutBreak(p, b, t, sc.w, sc.h, sc.d);
            ASSERT_TRUE(L.quizOn);
            drawBreak(p, b, t, true, sc.w, sc.h, sc.d);

            const rectF frame{L.frameX, L.frameY, L.frameW, L.frameH};
            // U is the quiz's own scale times u. Both must stay at least 0.7 of their base below.
            const float u = L.u, U = u * L.quiz.s;
            // The content column: from the frame's top padding down for L.q, 2 × half wide.
            const rectF content{L.colLeft, L.frameY + L.padTop, 2 * L.half, L.q};
            EXPECT_GE(L.top, 10 * u - 0.01f);
            // The frame must end 128u above the screen's bottom, leaving room for the hints below.
            EXPECT_LE(L.frameY + L.frameH, sc.h - 128 * u + 0.01f);
            const auto hints = hintBands(p, b, L.frameX, L.frameW);
            // A wrong answer leaves one hint line; otherwise two are shown.
            EXPECT_EQ(hints.size(), qc.answeredWrong ? 1u : 2u);
            for (rectF hint : hints) expectApart(frame, hint, "cadre et consignes");

            // The rows, one under the other, inside the content; each choice's text inside its row.
            std::vector<rectF> rows;
            // Rows stack from choicesTop with L.quiz.gap between. Rows of 40 and 50 with a gap of
            // 8 start at choicesTop and choicesTop + 48.
            float y = content.Y + L.quiz.choicesTop;
            for (float rh : L.quiz.rows) {
                rows.push_back({content.X, y, content.W, rh});
                y += rh + L.quiz.gap;
            }
            ASSERT_EQ(rows.size(), b.quiz->cur->choices.size());
            expectInside(rows.back(), content, "dernière réponse dans le cadre");
            const auto choiceTexts = p.textBoxes(0xFF262A3C, fontRegular);
            const auto greyTexts = p.textBoxes(colourGreyChoice, fontRegular);
            // Choices drawn in normal and greyed colours together must number exactly as many as
            // the rows.
            EXPECT_EQ(choiceTexts.size() + greyTexts.size(), rows.size());
            for (const auto& list : {choiceTexts, greyTexts})
                for (rectF c : list) {
                    // A choice text belongs to the row that strictly contains its vertical centre.
                    const auto row = std::find_if(rows.begin(), rows.end(), [&](rectF r) {
                        return c.Y + c.H / 2 > r.Y && c.Y + c.H / 2 < r.Y + r.H;
                    });
                    ASSERT_NE(row, rows.end()) << describe(c);
                    expectInside(c, *row, "texte de réponse dans sa ligne");
                }

            // The question or the headline and the explanation above the rows; the code block between.
            // (The caption of an illustration, in the same colours, stands in a side margin.)
            std::vector<rectF> above;
            // Question, italic explanation and the right-answer headline. The horizontal-centre
            // filter leaves out a picture caption in a side margin.
            for (const auto& [colour, role] : {std::pair{colourQuestion, fontMedium}, std::pair{colourExplain, fontItalic},
                                               std::pair{colourRight, fontMedium}})
                for (rectF r : p.textBoxes(colour, role))
                    if (r.X + r.W / 2 > content.X && r.X + r.W / 2 < content.X + content.W) above.push_back(r);
            // The explanation is added only after a wrong answer.
            EXPECT_EQ(above.size(), qc.answeredWrong ? 2u : 1u);
            // A code block, when there is one, must stay clear of the texts above it and of the
            // rows below it.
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
            expectTextsFit(p, sc);
        }
    }
}

TEST_F(BreakScreenFit, CardsEndAboveTheHintsOnAnyScreen) {
    // The built-in card with the longest text, along with a made-up 500-character message.
    const Card* longest = &*std::max_element(cards().begin(), cards().end(),
                                             [](const Card& a, const Card& b) { return a.Text.size() < b.Text.size(); });
    std::string message;
    while (message.size() < 500) message += "Respire, étire-toi et regarde au loin pendant quelques secondes. ";
    message.resize(500);
    for (const Card& card : {*longest, Card{"perso", message, ""}}) {
        // The string drawn when nothing is cut: quotes get guillemets with no-break spaces, then
        // typoSpacer's spacing.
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
            expectTextsFit(p, sc);
            // The card's body must be a single text call.
            const auto body = p.textBoxes(colourCardText, fontMedium);
            ASSERT_EQ(body.size(), 1u);
            std::vector<rectF> boxes = body;
            // Source lines are widened to the whole column, so their check against the hints
            // covers the column.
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
            // Keeps the last text call drawn in the card colour.
            for (const auto& c : p.calls)
                if (c.op == "text" && c.colour == colourCardText) drawn = &c;
            ASSERT_NE(drawn, nullptr);
            // The floor for the card's size is the larger of 18u and the scaled minimum text size.
            const float smallest = std::max(18 * L.u, minTextSize * sc.d);
            EXPECT_GE(drawn->width, smallest - 0.01f);
            // A cut text ends in an ellipsis and sits exactly at the floor size, so cutting comes
            // only after shrinking fails.
            if (drawn->text != full) {
                EXPECT_TRUE(drawn->text.ends_with("…")) << drawn->text;
                EXPECT_FLOAT_EQ(drawn->width, smallest);
            }
        }
    }
}

// The picture whose caption, or whose credit line, is the longest of the content.
const picture* longestPicture(bool byCredit) {
    // Pictures without a file are skipped. The strict > keeps the first of equal lengths, and
    // nullptr is returned if none has a file.
    const picture* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [text, pic] : pictures()) {
        if (!hasPictureFile(pic)) continue;
        const std::size_t n = byCredit ? creditLine(pic.name).size() : pic.caption.size();
        if (n > bestLength) best = &pic, bestLength = n;
    }
    return best;
}

// A text of the content that shows this picture.
std::string textShowing(const picture& pic) {
    // Returns the first text mapped to a picture of that name, or empty if there is none.
    for (const auto& [text, p] : pictures())
        if (p.name == pic.name) return text;
    return {};
}

struct pictureCase {
    const char* name;
    bool byCredit;
    bool quiz;     // the picture comes with an answer, else with the card
    bool daytime;  // by day the picture shares its margin with the sun, at night with the moon
};

TEST_F(BreakScreenFit, LongestCaptionAndCreditStayOnThePaperOnAnyScreen) {
    for (const pictureCase& pc : {pictureCase{"légende la plus longue, carte, nuit", false, false, false},
                                  pictureCase{"légende la plus longue, réponse, jour", false, true, true},
                                  pictureCase{"crédit le plus long, carte, jour", true, false, true},
                                  pictureCase{"crédit le plus long, réponse, nuit", true, true, false}}) {
        const picture* pic = longestPicture(pc.byCredit);
        ASSERT_NE(pic, nullptr);
        const std::string text = textShowing(*pic);
        for (const screenCase& sc : screens) {
            SCOPED_TRACE(::testing::Message() << pc.name << " (" << pic->name << ") à " << sc.w << "x" << sc.h << " @"
                                              << sc.d);
            // In a quiz the picture comes with the question's text; with a card the picture's own
            // text is the card.
            breakState b = newBreakState(t0, 5min, Card{pc.quiz ? "proverbes" : "savoir", pc.quiz ? "Qui va lentement va loin." : text, ""});
            b.canSnooze = true;
            b.daytime = pc.daytime;
            b.character = true;
            // The character on the sun's side by day, on the moon's at night: the picture takes the other.
            b.stagePlan = {{t0, pc.daytime ? -1 : 1, 0.5f}};
            instant t = t0 + 60s;
            if (pc.quiz) {
                const Question q{"culture", text, {"Oui", "Non"}, "Parce que.", ""};
                b.startQuiz("pause", [q] { return std::optional<Question>(q); });
                // The quiz restarts the clock at 4 s and steps until a question is asked.
                t = t0 + 4s;
                while (!b.quiz->asking()) b.step(t += 100ms, true);
                ASSERT_TRUE(b.answer(b.quiz->cur->answer, t));
                t += 4s;  // past the cheer
            }
            // The picture must be on screen at t, or the checks below would test nothing.
            ASSERT_TRUE(b.shownPicture(t));
            boxPainter p;
            const breakLayout L = layoutBreak(p, b, t, sc.w, sc.h, sc.d);
            drawBreak(p, b, t, true, sc.w, sc.h, sc.d);
            expectTextsFit(p, sc);
            // Smaller screens may leave the picture out. Then only the text-fit checks apply.
            const auto frame = pictureFrame(p, sc.w, L.e, L.u);
            if (sc.w == 1920 && sc.d == 1) {
                ASSERT_TRUE(frame) << "a large screen shows the picture";
            }
            if (!frame) continue;
            expectCaptionOnPaper(p, *frame, L.u);
            EXPECT_TRUE(frame->X >= 0 && frame->Y >= 0 && frame->X + frame->W <= sc.w && frame->Y + frame->H <= sc.h)
                << describe(*frame);
            // Nothing of the centre meets the picture's frame.
            if (L.quizOn) expectApart(*frame, {L.frameX, L.frameY, L.frameW, L.frameH}, "image et quiz");
            // Card text, hints and day label are checked only on lines outside the quiz frame,
            // since the frame itself is checked above.
            for (const auto& [colour, role] : {std::pair{colourCardText, fontMedium}, std::pair{colourHint, fontSemiBold},
                                               std::pair{colourDayLabel, fontSemiBold}})
                for (rectF l : lineBoxes(p, colour, role))
                    if (!intersects(l, {L.frameX, L.frameY, L.frameW, L.frameH})) expectApart(*frame, l, "image et texte");
        }
    }
}

TEST_F(BreakScreenFit, UnbrokenWordsStayInsideTheirBoxesOnAnyScreen) {
    // A 120-letter word has no break point, and the long link has few. Both force breaks inside
    // words.
    const std::string word(120, 'A');
    const std::string link = "https://intranet.example.com/rh/2026/rapport-annuel-2026-version-finale-corrigee.pdf";
    for (const screenCase& sc : screens) {
        SCOPED_TRACE(::testing::Message() << sc.w << "x" << sc.h << " @" << sc.d);
        for (bool quiz : {false, true})
            for (bool answered : {false, true}) {
                // An answered card does not exist, so that combination is skipped.
                if (answered && !quiz) continue;
                SCOPED_TRACE(quiz ? (answered ? "quiz répondu" : "quiz") : "carte");
                // The word is also the card's source, so the source line must break it too.
                breakState b = newBreakState(t0, 5min, Card{"perso", "Pense à relire " + link + " et " + word, word});
                b.canSnooze = true;
                b.daytime = false;
                instant t = t0 + 60s;
                if (quiz) {
                    // The word fills the question, one choice and the explanation; the link is in
                    // the other choice.
                    const Question q{"culture", "Que veut dire " + word + " ?", {word, "Rien " + link}, word + " " + link, ""};
                    b.startQuiz("pause", [q] { return std::optional<Question>(q); });
                    t = t0 + 4s;
                    while (!b.quiz->asking()) b.step(t += 100ms, true);
                    if (answered) {
                        // With two choices, (answer + 1) % 2 is the wrong one.
                        ASSERT_TRUE(b.answer((b.quiz->cur->answer + 1) % 2, t));
                    }
                    t += 500ms;
                }
                boxPainter p;
                const breakLayout L = layoutBreak(p, b, t, sc.w, sc.h, sc.d);
                ASSERT_EQ(L.quizOn, quiz);
                drawBreak(p, b, t, true, sc.w, sc.h, sc.d);
                expectTextsFit(p, sc);
                if (quiz) {
                    // Even with unbroken words the quiz frame must end 128u above the screen's
                    // bottom.
                    EXPECT_LE(L.frameY + L.frameH, sc.h - 128 * L.u + 0.01f);
                }
                // The word is drawn, broken over lines, not dropped.
                EXPECT_TRUE(p.hasTextContaining(std::string(20, 'A')));
            }
    }
}

}  // namespace break_screen_fit_test
}  // namespace kalmeo
