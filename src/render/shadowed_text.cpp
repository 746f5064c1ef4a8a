#include "render/shadowed_text.hpp"

namespace kalmeo {

float shadowedText::text(std::string_view str, fontRole role, float size, std::uint32_t colour, rectF rc,
                         int flags) {
    // Three faint copies, offset down and to both sides, read as one soft shadow.
    const std::uint32_t alpha = ((colour >> 24) * 144 / 255) / 3;
    const std::uint32_t shadow = alpha << 24 | 0x05060F;
    static constexpr float offsets[3][2] = {{0, 1.6f}, {0.8f, 1.2f}, {-0.8f, 1.2f}};
    for (const auto& o : offsets) {
        rectF r = rc;
        r.X += o[0] * s;
        r.Y += o[1] * s;
        wrapped.text(str, role, size, shadow, r, flags & ~textScrim);  // one scrim, under the text itself
    }
    return wrapped.text(str, role, size, colour, rc, flags);
}

}  // namespace kalmeo
