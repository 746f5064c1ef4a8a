/*
 * Names the history file and turns the seen-table into JSON and back, reporting whether decoding
 * kept everything.
 */
#include "quiz/history.hpp"

namespace kalmeo {

std::filesystem::path quizHistoryPath(const std::filesystem::path& dir) { return dir / "quiz_historique.json"; }

std::string historyText(const seenTable& seen) {
    return jsonText(jsonObject(seen), jsonStyle{0, true});
}

decodeQuality decodeHistory(std::string_view text, seenTable& out) {
    // Parsing without exceptions yields a discarded value on bad JSON, which fails the object test
    // below.
    ojson j = ojson::parse(text, nullptr, false);
    if (!j.is_object()) return decodeQuality::unusable;
    bool exact = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Entries are merged into out, never cleared first; any member that fails makes the result
        // partial.
        if (auto at = wholeNumber(it.value(), exact)) out[it.key()] = *at;
        else exact = false;
    }
    return exact ? decodeQuality::whole : decodeQuality::partial;
}

// The quality is dropped; callers get whatever members could be read.
seenTable decodeHistory(std::string_view text) {
    seenTable seen;
    decodeHistory(text, seen);
    return seen;
}

}  // namespace kalmeo
