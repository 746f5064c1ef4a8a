/*
 * Tests that shadowedText draws three tinted copies of each text beneath it, offset by amounts
 * scaled by its factor, then the text itself, and hands other painter calls to the wrapped painter
 * unchanged. The recording painter below logs each call it receives, so the tests can check order,
 * colour and placement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/shadowed_text.hpp"

namespace kalmeo {
namespace shadowed_text_test {

// Records what reaches it and answers text with a height of its own.
class recordingPainter : public painter {
public:
    // One logged operation; line stores its endpoints x1, y1, x2, y2 in r, while sky and backdrop
    // store their two numbers in r's first fields.
    struct call {
        std::string what;
        std::uint32_t colour;
        rectF r;
    };
    std::vector<call> calls;
    // Each text call returns this value and then raises it by one, so the four calls made for one
    // text return 10, 11, 12 and 13.
    float nextHeight = 10;

    void arc(std::uint32_t c, float, rectF r, float, float) override { calls.push_back({"arc", c, r}); }
    void disc(std::uint32_t c, rectF r) override { calls.push_back({"disc", c, r}); }
    void ellipse(std::uint32_t c, float, rectF r) override { calls.push_back({"ellipse", c, r}); }
    void image(sprite&, rectF r, std::uint32_t tint) override { calls.push_back({"image", tint, r}); }
    void line(std::uint32_t c, float, float x1, float y1, float x2, float y2) override {
        calls.push_back({"line", c, {x1, y1, x2, y2}});
    }
    void rect(std::uint32_t c, rectF r) override { calls.push_back({"rect", c, r}); }
    void sky(float day, float glowX) override { calls.push_back({"sky", 0, {day, glowX, 0, 0}}); }
    bool backdrop(const backdropSource*, float, float left, float right) override {
        calls.push_back({"backdrop", 0, {left, right, 0, 0}});
        return true;
    }
    float text(std::string_view s, fontRole, float, std::uint32_t c, rectF r, int) override {
        calls.push_back({"text:" + std::string(s), c, r});
        return nextHeight++;
    }
    float measure(std::string_view, fontRole, float, float) override { return nextHeight; }
};

TEST(ShadowedText, TextGetsThreeScaledShadowsUnderneath) {
    struct shadowCase {
        std::uint32_t colour;
        std::uint32_t shadow;
    };
    // Shadow alpha: ((A × 144) / 255) / 3.
    for (shadowCase sc : {shadowCase{0xFFFFFFFF, 0x3005060F}, shadowCase{0x80FFFFFF, 0x1805060F},
                          shadowCase{0x02FFFFFF, 0x0005060F}}) {
        recordingPainter inner;
        shadowedText p(inner, 2.5f);
        const float h = p.text("Bonjour", fontMedium, 20, sc.colour, {100, 50, 300, 0}, textLeft);
        ASSERT_EQ(inner.calls.size(), 4u);
        // Offsets before scaling; with factor 2.5 the second shadow lands at X = 100 + 0.8 × 2.5 =
        // 102 and Y = 50 + 1.2 × 2.5 = 53.
        const float offsets[3][2] = {{0, 1.6f}, {0.8f, 1.2f}, {-0.8f, 1.2f}};
        for (int i = 0; i < 3; ++i) {
            // For alpha 0x80: 128 × 144 / 255 = 72, and 72 / 3 = 24 = 0x18. The colour part stays
            // 0x05060F whatever the text's colour.
            EXPECT_EQ(inner.calls[i].colour, sc.shadow);
            EXPECT_FLOAT_EQ(inner.calls[i].r.X, 100 + offsets[i][0] * 2.5f);
            EXPECT_FLOAT_EQ(inner.calls[i].r.Y, 50 + offsets[i][1] * 2.5f);
            EXPECT_EQ(inner.calls[i].r.W, 300);
        }
        EXPECT_EQ(inner.calls[3].what, "text:Bonjour");
        EXPECT_EQ(inner.calls[3].colour, sc.colour);
        EXPECT_FLOAT_EQ(inner.calls[3].r.X, 100);
        EXPECT_FLOAT_EQ(h, 13);  // the last call's answer
    }
}

TEST(ShadowedText, OtherOperationsPassUnchanged) {
    recordingPainter inner;
    shadowedText p(inner, 3);
    p.disc(0xFF010203, {1, 2, 3, 3});
    p.rect(0xFF040506, {4, 5, 6, 7});
    p.line(0xFF070809, 2, 1, 2, 3, 4);
    p.arc(0xFF0A0B0C, 2, {0, 0, 9, 9}, -90, 270);
    p.ellipse(0xFF0D0E0F, 2, {0, 0, 8, 8});
    ASSERT_EQ(inner.calls.size(), 5u);
    EXPECT_EQ(inner.calls[0].what, "disc");
    EXPECT_EQ(inner.calls[0].colour, 0xFF010203u);
    EXPECT_EQ(inner.calls[1].r.H, 7);
    // The line's x2 argument, 3, lands in W because the recorder stores endpoints in r.
    EXPECT_EQ(inner.calls[2].r.W, 3);
    EXPECT_EQ(inner.calls[3].what, "arc");
    EXPECT_EQ(inner.calls[4].colour, 0xFF0D0E0Fu);
}

}  // namespace shadowed_text_test
}  // namespace kalmeo
