#pragma once
// One frame of the break screen of one monitor: background, character, countdown
// ring, title, the card or the quiz in its frame, illustration, key hints and the
// Escape bar. Stateless: everything follows from the break state and the time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/break_state.hpp"
#include "render/painter.hpp"

namespace kalmeo {

inline constexpr std::uint32_t colourGold = 0xFFE9B872;
// Light enough for the ring's track and the dots not yet earned to read 3:1 on the night sky.
inline constexpr std::uint32_t colourTrack = 0x60FFFFFF;
inline constexpr std::uint32_t colourLavender = 0xFF948FB2;
// Opaque: the design's translucent hint fell under 4.5:1 on the night sky.
inline constexpr std::uint32_t colourHint = 0xFF948FB2;
inline constexpr std::uint32_t colourCream = 0xFFF7F0E6;
inline constexpr std::uint32_t colourCardText = 0xFFEDE3D6;
inline constexpr std::uint32_t colourCardHeading = 0xD0E9B872;
// Darker than the design's amber and green so that they read 4.5:1 on the paper.
inline constexpr std::uint32_t colourQuizHeader = 0xFF94600F;
inline constexpr std::uint32_t colourCheerText = 0xFF1A1430;
inline constexpr std::uint32_t colourQuestion = 0xFF20243A;
inline constexpr std::uint32_t colourRight = 0xFF2A7F50;
inline constexpr std::uint32_t colourExplain = 0xFF5D6378;
inline constexpr std::uint32_t colourGreyChoice = 0xFF7C8294;  // the other choices once answered
inline constexpr std::uint32_t colourCodeBack = 0xFF1F2335;
inline constexpr std::uint32_t colourCodeText = 0xFFCFE3F0;
inline constexpr std::uint32_t colourCoral = 0xFFE0806B;
inline constexpr std::uint32_t colourDotOff = 0x60FFFFFF;
// What graphics that carry meaning (ring, arc, dots) reach against what is behind them.
inline constexpr float graphicContrast = 3.2f;
// By day the sky is light: the texts on it turn nearly white, gold for headings.
inline constexpr std::uint32_t colourDayLabel = 0xFFF3F0FA;
inline constexpr std::uint32_t colourDayHeading = 0xFFF7DBA8;

// The colours of the texts that stand on the sky or a photo, by night or by day;
// each gets a soft dark scrim under its glyphs where what is behind it is too light.
struct skyInk {
    std::uint32_t label;    // title, level line, card source
    std::uint32_t hint;     // key hints
    std::uint32_t heading;  // card heading
    std::uint32_t card;     // card text
    std::uint32_t cream;    // countdown, farewell
};
skyInk skyInkFor(float day);

// No text of the break screen is smaller than this many pixels at DPI scale 1.
inline constexpr float minTextSize = 12;

// Where the parts of the quiz stand, from the top of the quiz box. The content is
// drawn at a share s of its design size, smaller when the screen is short (no
// text under the smallest size), and its texts are cut with an ellipsis when even
// the smallest share is too tall.
struct quizMetrics {
    float s = 1;          // share of the design size
    float textSize = 0, explainSize = 0, choiceSize = 0, numberSize = 0, headerSize = 0, codeSize = 0;
    float textTop = 0;    // top of the question, under the header
    float textH = 0;      // room for the question, or the headline after an answer
    float codeY = 0;      // top of the code block
    float codeH = 0;      // height of the code block, 0 without code
    float codeLine = 0;   // from one code line to the next
    float explainY = 0;   // top of the explanation
    float choicesTop = 0;
    float rowH = 0;       // design height of a row; a row grows with its text
    float gap = 0;        // between rows
    float bubble = 0;     // diameter of a number bubble
    float choiceX = 0, choiceW = 0;  // a choice's text box within the row
    std::vector<float> rows;  // height of each row
    float height = 0;     // of the whole content
    std::string question;     // as drawn
    std::string explanation;  // as drawn, when the question is answered
};

// The figures of one frame. Quiz values are zero in the card layout.
struct breakLayout {
    float u = 0;        // layout unit: min(DPI scale, h / 820)
    float minText = 0;  // smallest text size: minTextSize at the DPI scale
    float cx = 0;       // horizontal centre
    float half = 0;     // half the width of the central column, wider when its texts need it
    float colLeft = 0;  // left edge of the column
    duration left{};    // time until the end, negative after it
    float frac = 0;     // remaining share of the break
    float day = 0;      // 1 by day, 0 by night
    bool quizOn = false;
    float r = 0;   // ring radius
    float cy = 0;  // ring centre
    float c = 0;   // countdown digit size
    float e = 0;   // inner edge of the side margins
    float ringTop = 0;
    float below = 0;  // top of what stands under the ring
    float q = 0;      // quiz content height
    float padTop = 0, padBottom = 0, padSide = 0;
    float frameX = 0, frameY = 0, frameW = 0, frameH = 0;
    float top = 0;  // top of the title in the quiz layout
    float bottom = 0;  // lowest edge of the central content: the key hints stand below
    quizMetrics quiz;
};

// Measures the texts with the painter that will draw them.
breakLayout layoutBreak(painter& p, const breakState& state, instant now, float w, float h, float d);

void drawBreak(painter& p, const breakState& state, instant now, bool allowSkip, float w, float h, float d);

// The card's text as drawn: a quotation between guillemets, French spacing.
std::string cardBody(std::string_view category, std::string_view text);
// The card's text shrinks, then is cut, so that the card ends above bottom.
void drawCard(painter& p, std::string_view category, std::string_view text, std::string_view source, float w,
              float cx, float y, float half, float u, float bottom, const skyInk& ink, float minText);
void drawQuiz(painter& p, const quizSession& quiz, instant now, float x, float y, float width, const quizMetrics& m,
              float u);
// Three win dots left of cx and three error dots right of it, lit from left to right.
void drawChallenge(painter& p, const quizSession& quiz, float cx, float y, float u);

// The quiz content of the given width, at most maxHeight tall when the texts
// can be made to fit.
quizMetrics quizLayout(painter& p, const quizSession& quiz, float width, float u, float maxHeight, float minText);
// The narrowest width from designWidth up to widest at which the quiz content
// fits maxHeight at its design size; widest when none does.
float quizWidth(painter& p, const quizSession& quiz, float designWidth, float widest, float u, float maxHeight,
                float minText);

// The side of the illustration: opposite the character, else the right.
int pictureSide(const breakState& state, instant now);

// "%d:%02d" of the remaining time rounded up to the second (4:59.2 shows 5:00).
std::string countdownText(duration left);
// The key hints above the bottom edge, top line first.
std::vector<std::string> hintLines(const breakState& state, bool allowSkip);
// The label line above the quiz: theme, difficulty and, outside a running
// challenge, the score.
std::string quizHeader(const quizSession& quiz);

struct quizVerdict {
    std::string headline;
    std::uint32_t colour = 0;
    std::string body;  // before typography
};
// The feedback on the answer to the shown question.
quizVerdict quizFeedback(const quizSession& quiz);
// The body of the feedback on a wrong answer: the right choice and the explanation.
std::string revealText(const shownQuestion& q);

}  // namespace kalmeo
