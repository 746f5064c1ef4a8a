#pragma once
#include <string>

namespace kalmeo {

// A card shown during a break: a category id (or "fete"), its text and an optional source.
struct Card {
    std::string Category;
    std::string Text;
    std::string Source;
    bool operator==(const Card&) const = default;
};

}  // namespace kalmeo
