#pragma once
// Helpers shared by the quiz tests: a question
// source that serves prepared questions, and the bank's keys.
#include <deque>
#include <set>
#include <string>

#include "content/content_fixtures.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"
#include "content/questions.hpp"
#include "quiz/session.hpp"
#include "scheduling/config.hpp"
#include "test_support.hpp"

namespace kalmeo::testing {

// A plain four-choice question, never hard and without a picture.
inline Question plainQuestion(int n, std::string theme = "culture") {
    std::string s = std::to_string(n);
    return {std::move(theme), "Question d'essai numéro " + s + " ?", {"juste " + s, "faux a", "faux b", "faux c"},
            "Parce que.", ""};
}

// Serves the given questions in order, then nothing.
struct preparedSource {
    std::shared_ptr<std::deque<Question>> left = std::make_shared<std::deque<Question>>();
    int calls = 0;

    questionSource source() {
        return [this] {
            ++calls;
            if (left->empty()) return std::optional<Question>();
            Question q = left->front();
            left->pop_front();
            return std::optional<Question>(q);
        };
    }
};

// An endless source of plain questions.
inline questionSource plainQuestions() {
    auto n = std::make_shared<int>(0);
    return [n] { return std::optional<Question>(plainQuestion(++*n)); };
}

inline std::set<std::string> activeKeys(const audience& who) {
    std::set<std::string> keys;
    for (const auto& q : activeBank(who)) keys.insert(q.key());
    return keys;
}

}  // namespace kalmeo::testing
