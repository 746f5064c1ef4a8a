#include "render/icons.hpp"

#include <algorithm>

namespace kalmeo {

void drawAppIcon(painter& p, float n) {
    p.disc(0xFF0E1013, {0, 0, n, n});
    const float stroke = std::max(1.5f, 0.09f * n);
    const float m = 0.24f * n;
    const rectF box{m, m, n - 2 * m, n - 2 * m};
    p.ellipse(0xFF2A3038, stroke, box);
    p.arc(0xFF9CC9B4, stroke, box, -90, 270);
}

void drawIcon(painter& p, float n) {
    // The taskbar may be light or dark: a near-black outline shows the ring on a
    // light one, the mint arc on a dark one, and the opaque track's middle tone
    // stands out from both.
    const float stroke = 0.14f * n;
    const float outline = std::max(1.2f, 0.06f * n);
    const float m = stroke / 2 + outline + 0.03f * n;
    const rectF box{m, m, n - 2 * m, n - 2 * m};
    p.ellipse(colourIconOutline, stroke + 2 * outline, box);
    p.ellipse(colourIconTrack, stroke, box);
    p.arc(colourIconArc, stroke, box, -90, 270);
}

}  // namespace kalmeo
