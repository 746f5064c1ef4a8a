#pragma once
// A painter decorator that lays a soft shadow under text, for text over photos.
#include "render/forwarding_painter.hpp"

namespace kalmeo {

class shadowedText : public forwardingPainter {
public:
    shadowedText(painter& wrapped, float s) : forwardingPainter(wrapped), s(s) {}

    float s;  // layout unit of the break screen; scales the shadow offsets

    float text(std::string_view str, fontRole role, float size, std::uint32_t colour, rectF rect,
               int flags) override;
};

}  // namespace kalmeo
