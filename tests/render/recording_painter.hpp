#pragma once
// A painter that records every call instead of drawing, for layout tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/painter.hpp"

namespace kalmeo::test {

struct paintCall {
    std::string op;  // "arc", "disc", "ellipse", "image", "line", "rect", "sky", "text", "scrim"
    std::uint32_t colour = 0;  // the tint for image
    rectF r;                   // for line: x1, y1, x2, y2
    float width = 0;           // stroke width; text size
    float start = 0, sweep = 0;
    std::string text;
    fontRole role = fontRegular;
    int flags = 0;
    const sprite* pic = nullptr;
    float day = 0, glowX = 0;
};

class recordingPainter : public painter {
public:
    std::vector<paintCall> calls;
    // Each text answers with its number of lines (line feeds + 1) times this share of the size.
    float lineShare = 1.4f;

    void arc(std::uint32_t c, float w, rectF r, float start, float sweep) override {
        calls.push_back({.op = "arc", .colour = c, .r = r, .width = w, .start = start, .sweep = sweep});
    }
    void disc(std::uint32_t c, rectF r) override { calls.push_back({.op = "disc", .colour = c, .r = r}); }
    void ellipse(std::uint32_t c, float w, rectF r) override {
        calls.push_back({.op = "ellipse", .colour = c, .r = r, .width = w});
    }
    void image(sprite& s, rectF r, std::uint32_t tint) override {
        calls.push_back({.op = "image", .colour = tint, .r = r, .pic = &s});
    }
    void line(std::uint32_t c, float w, float x1, float y1, float x2, float y2) override {
        calls.push_back({.op = "line", .colour = c, .r = {x1, y1, x2, y2}, .width = w});
    }
    void rect(std::uint32_t c, rectF r) override { calls.push_back({.op = "rect", .colour = c, .r = r}); }
    void sky(float day, float glowX) override { calls.push_back({.op = "sky", .day = day, .glowX = glowX}); }
    // Whether backdrop reports a painted photo; the call records left and right in r.X and r.W.
    bool photo = false;
    bool backdrop(const backdropSource*, float day, float left, float right) override {
        calls.push_back({.op = "backdrop", .r = {left, 0, right, 0}, .day = day});
        return photo;
    }
    float text(std::string_view s, fontRole role, float size, std::uint32_t c, rectF r, int flags) override {
        calls.push_back({.op = "text", .colour = c, .r = r, .width = size, .text = std::string(s), .role = role,
                         .flags = flags});
        return heightOf(s, size);
    }
    float measure(std::string_view s, fontRole, float size, float) override { return heightOf(s, size); }
    // A scrim records its ink, its contrast in start and its stroke width.
    void scrim(std::uint32_t ink, float contrast, rectF r, float w) override {
        calls.push_back({.op = "scrim", .colour = ink, .r = r, .width = w, .start = contrast});
    }
    float heightOf(std::string_view s, float size) const {
        float lines = 1;
        for (char ch : s) lines += ch == '\n';
        return lines * lineShare * size;
    }

    std::vector<paintCall> of(std::string_view op) const {
        std::vector<paintCall> out;
        for (const auto& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    // The first text call with exactly this text, or null.
    const paintCall* textCall(std::string_view s) const {
        for (const auto& c : calls)
            if (c.op == "text" && c.text == s) return &c;
        return nullptr;
    }
    // Whether any text contains the fragment.
    bool hasTextContaining(std::string_view fragment) const {
        for (const auto& c : calls)
            if (c.op == "text" && c.text.find(fragment) != std::string::npos) return true;
        return false;
    }
};

}  // namespace kalmeo::test
