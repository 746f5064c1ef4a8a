#pragma once
// The 23 badges a learner earns once and keeps, in the order of the panel's list
// and of the celebration.
#include <span>
#include <string_view>

#include "quiz/progress.hpp"

namespace kalmeo {

struct badge {
    std::string_view ID;
    std::string_view Name;
    std::string_view Hint;  // how to earn it
    // Reads the record directly: it runs under the record's lock.
    bool (*earned)(const Progress& p);
};

std::span<const badge> badges();

}  // namespace kalmeo
