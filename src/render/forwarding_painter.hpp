/*
 * Passes each painter call unchanged to the painter given at construction and returns its result,
 * so a subclass overrides only the calls it alters and reaches the rest, or the original
 * behaviour, through wrapped.
 */
#pragma once
// A painter that hands every call to another one: decorators derive from it and
// override only the calls they change.
#include "render/painter.hpp"

namespace kalmeo {

class forwardingPainter : public painter {
public:
    explicit forwardingPainter(painter& wrapped) : wrapped(wrapped) {}

    // Held by reference, not owned: the wrapped painter must outlive this one, and the target
    // cannot change after construction.
    painter& wrapped;

    void arc(std::uint32_t colour, float width, rectF rect, float start, float sweep) override {
        wrapped.arc(colour, width, rect, start, sweep);
    }
    void disc(std::uint32_t colour, rectF rect) override { wrapped.disc(colour, rect); }
    void ellipse(std::uint32_t colour, float width, rectF rect) override { wrapped.ellipse(colour, width, rect); }
    void image(sprite& sp, rectF rect, std::uint32_t tint) override { wrapped.image(sp, rect, tint); }
    void line(std::uint32_t colour, float width, float x1, float y1, float x2, float y2) override {
        wrapped.line(colour, width, x1, y1, x2, y2);
    }
    void rect(std::uint32_t colour, rectF rect) override { wrapped.rect(colour, rect); }
    void sky(float day, float glowX) override { wrapped.sky(day, glowX); }
    // The wrapped painter's answer is returned as it is, so a decorator that leaves this alone
    // reports what the wrapped painter did.
    bool backdrop(const backdropSource* source, float day, float left, float right) override {
        return wrapped.backdrop(source, day, left, right);
    }
    float text(std::string_view str, fontRole role, float size, std::uint32_t colour, rectF rect,
               int flags) override {
        // The value returned is whatever the wrapped painter's text returns, for instance the
        // laid-out text height in the GDI+ painter.
        return wrapped.text(str, role, size, colour, rect, flags);
    }
    float measure(std::string_view str, fontRole role, float size, float width) override {
        return wrapped.measure(str, role, size, width);
    }
    void scrim(std::uint32_t ink, float contrast, rectF rect, float width) override {
        wrapped.scrim(ink, contrast, rect, width);
    }
};

}  // namespace kalmeo
