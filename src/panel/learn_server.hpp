#pragma once
// The learning routes of the settings panel: questions asked outside breaks,
// kept under a random id until answered and scored into the stored progress,
// the discovery cards and the illustrations.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_text.hpp"
#include "base/result.hpp"
#include "base/time.hpp"
#include "panel/router.hpp"
#include "quiz/progress.hpp"
#include "quiz/session.hpp"

namespace kalmeo {

inline constexpr std::size_t answerBodyLimit = 1024;
inline constexpr std::size_t maxPendingQuestions = 64;  // more than this and the next question starts afresh
inline constexpr std::size_t keptPlaces = 8;

inline constexpr std::string_view noQuestionText = "aucune question pour ce thème";
inline constexpr std::string_view expiredQuestionText = "question expirée";

struct learnPicture {
    std::string Url;  // relative to the panel's address
    std::string Caption;
    std::string Credit;
};

struct learnQuestion {
    std::string ID;
    std::string Theme;  // the theme's short label
    std::string Text;
    std::string Code;
    std::vector<std::string> Choices;
    bool Hard = false;
};

struct learnResult {
    bool Right = false;
    int Good = 0;  // index of the right choice
    std::string Explain;
    std::optional<learnPicture> Image;
    std::string Fete;  // the celebration line, empty when nothing was earned
    progressView Progress;
};

struct learnCard {
    std::string Text;
    std::string Source;
    std::optional<learnPicture> Image;
};

struct pendingQuestion {
    shownQuestion q;
    instant at;
};

void to_json(ojson& j, const learnPicture& v);
void to_json(ojson& j, const learnQuestion& v);
void to_json(ojson& j, const learnResult& v);
void to_json(ojson& j, const learnCard& v);

class learnServer {
public:
    explicit learnServer(std::filesystem::path dataDir, std::function<instant()> clock = {});

    // Adds the four routes under the prefix ("/" + token).
    void registerRoutes(router& r, const std::string& prefix);

    // A question of the theme when it is one of the quiz themes, else of the
    // user's enabled themes; nothing when none is available; the error when the
    // data files could not be read in time.
    result<std::optional<learnQuestion>> question(std::string_view theme);
    // Nothing when the id is unknown, already answered or forgotten, or the choice
    // is out of range; the id is used up in every case. The error when the answer
    // could not be stored: the question then waits for its answer again.
    result<std::optional<learnResult>> answer(std::string_view id, std::int64_t choice);

    // The place of the right answer of a question still waiting for its answer.
    std::optional<int> rightPlace(std::string_view id) const;
    std::size_t pendingCount() const;
    // The right answer's place in the last questions, oldest first; the next
    // question avoids a place held twice running.
    std::vector<int> recentPlaces() const;
    void setRecentPlaces(std::vector<int> places);

private:
    instant currentTime() const { return clock_ ? clock_() : now(); }

    std::filesystem::path dataDir_;
    std::function<instant()> clock_;
    mutable std::mutex mu_;
    std::optional<std::map<std::string, pendingQuestion>> pending_;  // guarded by mu_
    std::vector<int> places_;                                         // guarded by mu_
};

// Every discovery card of the built-in table, in order.
std::vector<learnCard> discoveryCards();
// The illustration tied to a question or card text, if any.
std::optional<learnPicture> learnPictureFor(std::string_view text);

}  // namespace kalmeo
