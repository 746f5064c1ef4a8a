#pragma once
// The program's two icons, drawn with painter shapes into an n × n square.
#include "render/painter.hpp"

namespace kalmeo {

// Application icon: a mint three-quarter arc on a dark ring over a near-black disc.
void drawAppIcon(painter& p, float n);
// Notification-area icon: the same arc over a translucent mint ring, no background.
void drawIcon(painter& p, float n);

}  // namespace kalmeo
