#pragma once
// What the settings server's learning routes call for each request. Each call
// loads the records from the data directory and writes them back under the
// files' locks, so it is safe on any thread while a break records its own answers.
// A lock that does not come within its bounded wait, or a progress that cannot be
// stored, is an error: the request reports it rather than claim what is not saved.
#include <filesystem>
#include <optional>

#include "base/config_dir.hpp"
#include "base/result.hpp"
#include "base/time.hpp"
#include "content/questions.hpp"
#include "quiz/gains.hpp"
#include "quiz/picker.hpp"
#include "quiz/progress.hpp"

namespace kalmeo {

// A question of the enabled themes for this audience, at the stored learner's
// level; a bank question is recorded in the history. Nothing when none is available.
result<std::optional<Question>> pickLearningQuestion(const themeSet& themes, const audience& who,
                                                     const std::filesystem::path& dir = configDir());

struct answerOutcome {
    gains earned;          // its text() is the celebration line, empty when nothing new
    progressView progress;  // after this answer
};

// Scores an answer to q (right or not) in the stored progress at time t.
result<answerOutcome> recordLearningAnswer(const Question& q, bool right, instant t,
                                           const std::filesystem::path& dir = configDir());

// The stored progress as the panel shows it at time t.
result<progressView> loadProgressView(instant t, const std::filesystem::path& dir = configDir());

}  // namespace kalmeo
