#pragma once
// The painter served by GDI+: the fallback when a back buffer has no pixels, and
// the way icon handles are drawn.
#include <windows.h>

#include <functional>
#include <string>

#include "base/result.hpp"
#include "render/painter.hpp"

namespace kalmeo {

// Starts GDI+ once per process and chooses the font family of each role.
result<void> startGdiplus();

class graphics final : public painter {
public:
    explicit graphics(void* handle) : h_(handle) {}
    void* handle() const { return h_; }

    void arc(std::uint32_t colour, float width, rectF rect, float start, float sweep) override;
    void disc(std::uint32_t colour, rectF rect) override;
    void ellipse(std::uint32_t colour, float width, rectF rect) override;
    void image(sprite& s, rectF rect, std::uint32_t tint) override;
    void line(std::uint32_t colour, float width, float x1, float y1, float x2, float y2) override;
    void rect(std::uint32_t colour, rectF rect) override;
    // This painter only serves buffers without addressable pixels and icons, so
    // the sky is the night sky's top colour.
    void sky(float day, float glowX) override;
    // Photo backdrops need addressable pixels: the break screen paints the sky instead.
    bool backdrop(const backdropSource*, float, float, float) override { return false; }
    float text(std::string_view s, fontRole role, float size, std::uint32_t colour, rectF rect, int flags) override;
    float measure(std::string_view s, fontRole role, float size, float width) override;

private:
    void* h_;
};

// A GDI+ graphics over a device context, with anti-aliasing; delete it with deleteGraphics.
void* graphicsFromDC(HDC dc);
void deleteGraphics(void* handle);

// An icon of n × n pixels drawn by draw on a transparent GDI+ bitmap.
HICON makeIcon(int n, const std::function<void(painter&, float)>& draw);

}  // namespace kalmeo
