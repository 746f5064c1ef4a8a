#pragma once
// What one recorded answer earned: new badges (in badge-table order) and the new
// level, 0 when the level did not rise; and the line that celebrates it.
#include <string>
#include <vector>

namespace kalmeo {

struct badge;

struct gains {
    std::vector<const badge*> badges;
    int level = 0;

    // Empty when there is nothing to celebrate.
    std::string text() const;
};

}  // namespace kalmeo
