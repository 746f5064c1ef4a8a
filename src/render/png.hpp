#pragma once
// PNG files written from our images, and square pictures drawn with a painter
// (the icons).
#include <functional>
#include <string>

#include "render/image.hpp"
#include "render/painter.hpp"

namespace kalmeo {

// A PNG file of a straight-alpha image; empty for an empty image.
std::string encodePNG(const rgbaImage& straight);

// Premultiplied to straight alpha, in place.
void unpremultiply(rgbaImage& img);

// Draws into a transparent n × n image with a fresh raster painter (red-green-blue
// order, no fonts) and returns the PNG file.
std::string renderPNG(int n, const std::function<void(painter&, float)>& draw);

}  // namespace kalmeo
