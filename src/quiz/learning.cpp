/*
 * Each call builds its own Progress and quizPicker from the files in dir, so nothing outlives the
 * request.
 */
#include "quiz/learning.hpp"

namespace kalmeo {

result<std::optional<Question>> pickLearningQuestion(const themeSet& themes, const audience& who,
                                                     const std::filesystem::path& dir) {
    // An unreadable progress file or a busy lock ends the request before the history is touched.
    auto progress = readProgress(progressPath(dir));
    if (!progress) return error{progress.message()};
    quizPicker picker;
    picker.store = quizHistoryPath(dir);
    // The lambda refers to the local progress, which is valid only because picker never leaves
    // this call.
    picker.level = [&progress] { return progress->level(); };
    // A busy history lock is reported; pick's own load then finds loaded already set and skips
    // rereading.
    if (auto loaded = picker.load(); !loaded) return error{loaded.message()};
    return picker.pick(themes, who);
}

result<answerOutcome> recordLearningAnswer(const Question& q, bool right, instant t,
                                           const std::filesystem::path& dir) {
    // The record takes in the file under its lock before the answer is applied.
    Progress progress;
    progress.store = progressPath(dir);
    answerOutcome out;
    out.earned = progress.recordAnswer(q.Theme, right, q.hard(), t);
    // recordAnswer gives no error itself, so the save's outcome is checked here before the answer
    // is reported.
    if (auto saved = progress.lastSave(); !saved) return error{saved.message()};
    out.progress = progress.view(t);
    return out;
}

result<progressView> loadProgressView(instant t, const std::filesystem::path& dir) {
    auto progress = readProgress(progressPath(dir));
    if (!progress) return error{progress.message()};
    return progress->view(t);
}

}  // namespace kalmeo
