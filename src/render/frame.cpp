/*
 * Cuts the frame picture into nine sprites once, on demand, and keeps them until released;
 * drawFrame paints a paper rectangle, then the eight border pieces stretched between whole-pixel
 * screen edges. The cut pieces live in one global guarded by piecesLock, which cutting, releasing
 * and counting bytes all take.
 */
#include "render/frame.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace kalmeo {

namespace {

struct pieces {
    bool ok = false;
    std::array<std::unique_ptr<sprite>, 9> cells;
};

pieces cutFrame() {
    pieces out;
    sprite* whole = loadSprite("assets/ciel/cadre.png");
    // A picture under 3 pixels either way is refused; ok stays false and drawFrame paints the
    // paper alone.
    if (!whole || whole->img.width < 3 || whole->img.height < 3) return out;
    const rgbaImage& img = whole->img;
    // Cut where the 1536 × 1024 design puts its 200-pixel columns and 190-pixel rows.
    const auto xs = frameCuts(img.width, 200.0 / 1536.0);
    const auto ys = frameCuts(img.height, 190.0 / 1024.0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            auto cell = std::make_unique<sprite>();
            const int cw = xs[col + 1] - xs[col], ch = ys[row + 1] - ys[row];
            cell->img = rgbaImage(cw, ch);
            // Each cell row is copied four bytes per pixel, starting at the cell's column offset
            // in the same row of the whole picture.
            for (int y = 0; y < ch; ++y)
                std::copy_n(img.row(ys[row] + y) + 4 * xs[col], 4 * cw, cell->img.row(y));
            out.cells[col + 3 * row] = std::move(cell);
        }
    out.ok = true;
    return out;
}

std::mutex piecesLock;
std::unique_ptr<pieces> cut;  // absent until first asked for, and after a release

const pieces& framePieces() {
    std::lock_guard lock(piecesLock);
    // Cut at most once until released; a failed cut is kept as well, so it is not tried again
    // before a release.
    if (!cut) cut = std::make_unique<pieces>(cutFrame());
    // The reference outlives the lock; it stays valid only until releaseFramePieces resets cut.
    return *cut;
}

float roundedEdge(float v) { return static_cast<float>(std::lround(v)); }

}  // namespace

std::array<int, 4> frameCuts(int size, double fraction) {
    // a = round(fraction × size): 200/1536 of a 768-wide picture is 100, giving cuts 0, 100, 668,
    // 768.
    const int a = static_cast<int>(std::lround(fraction * size));
    return {0, a, size - a, size};
}

bool loadFrame() { return framePieces().ok; }

void releaseFramePieces() {
    std::lock_guard lock(piecesLock);
    cut.reset();
}

std::size_t framePieceBytes() {
    std::lock_guard lock(piecesLock);
    std::size_t bytes = 0;
    if (cut)
        for (const auto& c : cut->cells)
            if (c) bytes += c->bytes();
    return bytes;
}

sprite* framePiece(int i) {
    const pieces& p = framePieces();
    return p.ok && i >= 0 && i < 9 ? p.cells[static_cast<std::size_t>(i)].get() : nullptr;
}

void drawFrame(painter& p, float x, float y, float width, float height, float s) {
    // k turns design pixels into screen pixels; at s = 1 the 200-pixel border column is 52 screen
    // pixels wide.
    const float k = 0.26f * s;
    p.rect(framePaper, {x + 110 * k, y + 118 * k, width - 221 * k, height - 244 * k});
    // The paper is drawn first, so panels keep their paper even when the frame picture is missing.
    if (!loadFrame()) return;
    const float bx = 200 * k, by = 190 * k;
    // Edges are rounded to whole pixels so that neighbouring pieces meet with no gap and no
    // overlap.
    const float xs[4] = {roundedEdge(x), roundedEdge(x + bx), roundedEdge(x + width - bx), roundedEdge(x + width)};
    const float ys[4] = {roundedEdge(y), roundedEdge(y + by), roundedEdge(y + height - by), roundedEdge(y + height)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1) continue;  // the paper shows through the middle
            p.image(*framePiece(j + 3 * i), {xs[j], ys[i], xs[j + 1] - xs[j], ys[i + 1] - ys[i]}, noTint);
        }
}

}  // namespace kalmeo
