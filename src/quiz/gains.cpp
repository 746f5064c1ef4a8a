/*
 * Builds the one-line celebration for a gains value, putting badges before the level.
 */
#include "quiz/gains.hpp"

#include "quiz/badges.hpp"

namespace kalmeo {

std::string gains::text() const {
    if (!badges.empty()) {
        std::string line = "Badge débloqué : " + std::string(badges.front()->Name);
        // Two badges at level 3 give "Badge débloqué : Premier pas (+1)  ·  niveau 3".
        if (badges.size() >= 2) line += " (+" + std::to_string(badges.size() - 1) + ")";
        if (level >= 1) line += "  ·  niveau " + std::to_string(level);
        return line;
    }
    if (level >= 1) return "Niveau " + std::to_string(level) + " atteint !";
    return "";
}

}  // namespace kalmeo
