#include "quiz/history.hpp"

#include "base/json_text.hpp"

namespace kalmeo {

std::filesystem::path quizHistoryPath(const std::filesystem::path& dir) { return dir / "quiz_historique.json"; }

std::string historyText(const seenTable& seen) {
    return jsonText(jsonObject(seen), jsonStyle{0, true});
}

seenTable decodeHistory(std::string_view text) {
    seenTable seen;
    ojson j = ojson::parse(text, nullptr, false);
    if (!j.is_object()) return seen;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const ojson& v = it.value();
        if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX))
            seen[it.key()] = v.get<std::int64_t>();
        else
            break;
    }
    return seen;
}

bool isHistoryText(std::string_view text) { return ojson::parse(text, nullptr, false).is_object(); }

}  // namespace kalmeo
