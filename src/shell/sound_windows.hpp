#pragma once
// Sounds played from memory by the system's wave player.
#include "shell/platform.hpp"

namespace kalmeo {

class win32Sound final : public soundPort {
public:
    void play(const std::string& wav) override;
};

}  // namespace kalmeo
