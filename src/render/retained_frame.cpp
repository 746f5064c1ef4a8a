#include "render/retained_frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/backdrop.hpp"
#include "render/raster_painter.hpp"
#include "render/scrim.hpp"
#include "render/text_layout.hpp"

namespace kalmeo {

namespace {

// Operations are matched in order; one that moved further than this counts as
// removed and added again.
constexpr std::size_t lookAhead = 16;
// Damage boxes this close together are redrawn as one.
constexpr int mergeGap = 16;

// The whole pixels a float box may touch, one more on each side for anti-aliasing;
// everything when a coordinate is not a usable number.
pixelBox pixelsOf(double x0, double y0, double x1, double y1) {
    constexpr double far = 1e9;
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return allPixels;
    auto lo = [&](double v) { return static_cast<int>(std::clamp(std::floor(v), -far, far)) - 1; };
    auto hi = [&](double v) { return static_cast<int>(std::clamp(std::ceil(v), -far, far)) + 1; };
    return {lo(std::min(x0, x1)), lo(std::min(y0, y1)), hi(std::max(x0, x1)), hi(std::max(y0, y1))};
}

// A circle, ring or arc of the square rect with a stroke of half width hw.
pixelBox roundInk(rectF rc, float hw) {
    const double cx = static_cast<double>(rc.X) + rc.W / 2.0, cy = static_cast<double>(rc.Y) + rc.H / 2.0;
    const double r = std::fabs(static_cast<double>(rc.W)) / 2 + std::fabs(static_cast<double>(hw));
    return pixelsOf(cx - r, cy - r, cx + r, cy + r);
}

// The pixel rectangle the raster painter gives a picture.
pixelBox imageInk(rectF rc) {
    float x = rc.X, w = rc.W;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (!(std::isfinite(x) && std::isfinite(w) && std::isfinite(rc.Y) && std::isfinite(rc.H))) return allPixels;
    constexpr float far = 1e9f;
    auto round = [&](float v) { return static_cast<int>(std::lround(std::clamp(v, -far, far))); };
    int x0 = round(x), x1 = round(x + w), y0 = round(rc.Y), y1 = round(rc.Y + rc.H);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return {x0, y0, x1, y1};
}

// Stands in for the target while a frame is recorded: stores each operation with
// the pixels it may touch and answers what the target would answer.
class recorder final : public painter {
public:
    recorder(rasterPainter& target, std::vector<drawOp>& ops) : target_(target), ops_(ops) {}

    void arc(std::uint32_t colour, float width, rectF rc, float start, float sweep) override {
        add({.op = drawOp::kind::arc, .colour = colour, .width = width, .r = rc, .a = start, .b = sweep},
            roundInk(rc, width / 2));
    }
    void disc(std::uint32_t colour, rectF rc) override {
        add({.op = drawOp::kind::disc, .colour = colour, .r = rc}, roundInk(rc, 0));
    }
    void ellipse(std::uint32_t colour, float width, rectF rc) override {
        add({.op = drawOp::kind::ellipse, .colour = colour, .width = width, .r = rc}, roundInk(rc, width / 2));
    }
    void image(sprite& s, rectF rc, std::uint32_t tint) override {
        add({.op = drawOp::kind::image, .colour = tint, .r = rc, .pic = &s}, imageInk(rc));
    }
    void line(std::uint32_t colour, float width, float x1, float y1, float x2, float y2) override {
        const double hw = std::fabs(static_cast<double>(width)) / 2;
        add({.op = drawOp::kind::line, .colour = colour, .width = width, .r = {x1, y1, x2, y2}},
            pixelsOf(std::min(x1, x2) - hw, std::min(y1, y2) - hw, std::max(x1, x2) + hw, std::max(y1, y2) + hw));
    }
    void rect(std::uint32_t colour, rectF rc) override {
        add({.op = drawOp::kind::rect, .colour = colour, .r = rc},
            pixelsOf(rc.X, rc.Y, static_cast<double>(rc.X) + rc.W, static_cast<double>(rc.Y) + rc.H));
    }
    void sky(float day, float glowX) override {
        add({.op = drawOp::kind::sky, .a = day, .b = glowX}, allPixels);
    }
    bool backdrop(const backdropSource* source, float day, float left, float right) override {
        const pixelView& img = target_.img;
        if (!img.pix || img.stride < 1 || img.width < 1 || img.height < 1 || !backdropAvailable(source)) return false;
        add({.op = drawOp::kind::backdrop, .r = {left, 0, right, 0}, .a = day, .source = source}, allPixels);
        return true;
    }
    float measure(std::string_view s, fontRole role, float size, float width) override {
        return target_.measure(s, role, size, width);
    }
    void scrim(std::uint32_t ink, float contrast, rectF rc, float width) override {
        // Its feather reaches beyond the shape.
        const float f = shapeScrimFeather(rc.W / 2, width);
        add({.op = drawOp::kind::scrim, .colour = ink, .width = width, .r = rc, .a = contrast},
            roundInk({rc.X - f, rc.Y - f, rc.W + 2 * f, rc.H + 2 * f}, width / 2));
    }
    float text(std::string_view s, fontRole role, float size, std::uint32_t colour, rectF rc, int flags) override {
        if (!target_.fonts) return 0;
        const placedText placed = placeText(target_.fonts->face(role, size), s, rc, flags);
        add({.op = drawOp::kind::text, .colour = colour, .width = size, .r = rc, .text = std::string(s),
             .role = role, .flags = flags},
            placed.ink);
        return placed.height;
    }

private:
    void add(drawOp op, pixelBox ink) {
        op.ink = intersect(ink, {0, 0, target_.img.width, target_.img.height});
        ops_.push_back(std::move(op));
    }

    rasterPainter& target_;
    std::vector<drawOp>& ops_;
};

void replay(rasterPainter& p, drawOp& op) {
    switch (op.op) {
        case drawOp::kind::arc: p.arc(op.colour, op.width, op.r, op.a, op.b); break;
        case drawOp::kind::disc: p.disc(op.colour, op.r); break;
        case drawOp::kind::ellipse: p.ellipse(op.colour, op.width, op.r); break;
        case drawOp::kind::image: p.image(*op.pic, op.r, op.colour); break;
        case drawOp::kind::line: p.line(op.colour, op.width, op.r.X, op.r.Y, op.r.W, op.r.H); break;
        case drawOp::kind::rect: p.rect(op.colour, op.r); break;
        case drawOp::kind::sky: p.sky(op.a, op.b); break;
        case drawOp::kind::backdrop: p.backdrop(op.source, op.a, op.r.X, op.r.W); break;
        case drawOp::kind::text: p.text(op.text, op.role, op.width, op.colour, op.r, op.flags); break;
        case drawOp::kind::scrim: p.scrim(op.colour, op.a, op.r, op.width); break;
    }
}

// Boxes of the operations that are not in both lists in the same order. Outside
// them every pixel sees the same operations in the same order in both frames.
std::vector<pixelBox> changedBoxes(const std::vector<drawOp>& before, const std::vector<drawOp>& now) {
    std::vector<pixelBox> boxes;
    std::size_t i = 0, j = 0;
    auto findAhead = [](const std::vector<drawOp>& list, std::size_t from, const drawOp& op) {
        for (std::size_t d = 1; d <= lookAhead && from + d < list.size(); ++d)
            if (list[from + d].sameAs(op)) return d;
        return std::size_t{0};
    };
    while (i < before.size() && j < now.size()) {
        if (before[i].sameAs(now[j])) {
            ++i;
            ++j;
            continue;
        }
        const std::size_t di = findAhead(before, i, now[j]);  // now[j] comes later in before: ops removed
        const std::size_t dj = findAhead(now, j, before[i]);  // before[i] comes later in now: ops added
        if (di && (!dj || di <= dj)) {
            for (std::size_t k = 0; k < di; ++k) boxes.push_back(before[i + k].ink);
            i += di;
        } else if (dj) {
            for (std::size_t k = 0; k < dj; ++k) boxes.push_back(now[j + k].ink);
            j += dj;
        } else {
            boxes.push_back(before[i++].ink);
            boxes.push_back(now[j++].ink);
        }
    }
    for (; i < before.size(); ++i) boxes.push_back(before[i].ink);
    for (; j < now.size(); ++j) boxes.push_back(now[j].ink);
    return boxes;
}

// Joins boxes that overlap or nearly touch; everything when most of it changed.
std::vector<pixelBox> mergeBoxes(const std::vector<pixelBox>& boxes, pixelBox whole) {
    std::vector<pixelBox> out;
    long long area = 0;
    for (pixelBox b : boxes) {
        b = intersect(b, whole);
        if (b.empty()) continue;
        for (bool merged = true; merged;) {
            merged = false;
            const pixelBox near{b.x0 - mergeGap, b.y0 - mergeGap, b.x1 + mergeGap, b.y1 + mergeGap};
            for (std::size_t k = 0; k < out.size(); ++k)
                if (overlaps(near, out[k])) {
                    b = unite(b, out[k]);
                    out[k] = out.back();
                    out.pop_back();
                    merged = true;
                    break;
                }
        }
        out.push_back(b);
    }
    for (const pixelBox& b : out) area += b.area();
    if (area * 2 > whole.area()) return {whole};
    return out;
}

// Whether a box reaches the disc a shape's scrim darkens: outside it, in the
// corners of its square, the scrim writes nothing whatever it measured.
bool touchesScrim(const drawOp& op, pixelBox b) {
    const double cx = static_cast<double>(op.r.X) + op.r.W / 2.0, cy = static_cast<double>(op.r.Y) + op.r.H / 2.0;
    const double reach = op.r.W / 2.0 + op.width / 2.0 + shapeScrimFeather(op.r.W / 2, op.width) + 1;
    const double dx = std::max({b.x0 - cx, 0.0, cx - b.x1}), dy = std::max({b.y0 - cy, 0.0, cy - b.y1});
    return dx * dx + dy * dy < reach * reach;
}

}  // namespace

bool drawOp::sameAs(const drawOp& o) const {
    return op == o.op && colour == o.colour && width == o.width && r.X == o.r.X && r.Y == o.r.Y &&
           r.W == o.r.W && r.H == o.r.H && a == o.a && b == o.b && pic == o.pic && source == o.source &&
           role == o.role && flags == o.flags && text == o.text;
}

std::vector<pixelBox> retainedFrame::draw(rasterPainter& target, const std::function<void(painter&)>& paintFrame) {
    cur_.clear();
    recorder rec(target, cur_);
    paintFrame(rec);

    const pixelView& img = target.img;
    const pixelBox whole{0, 0, img.width, img.height};
    const bool sameSurface = surface_.pix && surface_.pix == img.pix && surface_.width == img.width &&
                             surface_.height == img.height && surface_.stride == img.stride;
    std::vector<pixelBox> damage =
        sameSurface ? mergeBoxes(changedBoxes(prev_, cur_), whole) : std::vector<pixelBox>{whole};
    // A scrim follows the pixels behind its whole text or shape: a box that touches
    // it grows to take it all in, so the scrim sees them redrawn as a whole frame would.
    for (bool grown = true; grown;) {
        grown = false;
        for (pixelBox& box : damage)
            for (const drawOp& op : cur_)
                if (((op.flags & textScrim && op.op == drawOp::kind::text) ||
                     (op.op == drawOp::kind::scrim && touchesScrim(op, box))) &&
                    overlaps(op.ink, box) &&
                    !(op.ink.x0 >= box.x0 && op.ink.y0 >= box.y0 && op.ink.x1 <= box.x1 && op.ink.y1 <= box.y1)) {
                    box = intersect(unite(box, op.ink), whole);
                    grown = true;
                }
        if (grown) damage = mergeBoxes(damage, whole);
    }

    // A sky or a photo replaces every pixel; otherwise frames start from transparent.
    const bool covered =
        !cur_.empty() && (cur_.front().op == drawOp::kind::sky || cur_.front().op == drawOp::kind::backdrop);
    for (const pixelBox& box : damage) {
        target.clip = box;
        if (!covered && img.pix)
            for (int y = box.y0; y < box.y1; ++y)
                std::memset(img.row(y) + static_cast<std::ptrdiff_t>(box.x0) * 4, 0,
                            static_cast<std::size_t>(box.x1 - box.x0) * 4);
        for (drawOp& op : cur_)
            if (overlaps(op.ink, box)) replay(target, op);
    }
    target.clip = allPixels;
    surface_ = img;
    prev_.swap(cur_);
    return damage;
}

void retainedFrame::forget() {
    prev_.clear();
    cur_.clear();
    surface_ = {};
}

}  // namespace kalmeo
