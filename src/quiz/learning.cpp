#include "quiz/learning.hpp"

namespace kalmeo {

std::optional<Question> pickLearningQuestion(const themeSet& themes, const std::filesystem::path& dir) {
    Progress progress = loadProgress(progressPath(dir));
    quizPicker picker;
    picker.store = quizHistoryPath(dir);
    picker.level = [&progress] { return progress.level(); };
    return picker.pick(themes);
}

answerOutcome recordLearningAnswer(const Question& q, bool right, instant t, const std::filesystem::path& dir) {
    Progress progress = loadProgress(progressPath(dir));
    answerOutcome out;
    out.earned = progress.recordAnswer(q.Theme, right, q.hard(), t);
    out.progress = progress.view(t);
    return out;
}

progressView loadProgressView(instant t, const std::filesystem::path& dir) {
    return loadProgress(progressPath(dir)).view(t);
}

}  // namespace kalmeo
