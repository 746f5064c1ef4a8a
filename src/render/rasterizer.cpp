#include "render/rasterizer.hpp"

#include <algorithm>
#include <cmath>

namespace kalmeo {

void rasterizer::reset(int width, int height) {
    w_ = std::max(0, width);
    h_ = std::max(0, height);
    std::size_t need = static_cast<std::size_t>(w_ + 1) * h_;
    maskStride_ = (w_ + 64) / 64;
    std::size_t needMask = static_cast<std::size_t>(maskStride_) * h_;
    // The buffers are kept at zero by sweep; only an unswept fill leaves work here.
    if (dirty_) {
        std::fill(acc_.begin(), acc_.end(), 0.0f);
        std::fill(touched_.begin(), touched_.end(), 0);
    }
    if (acc_.size() < need) acc_.resize(need, 0.0f);
    if (touched_.size() < needMask) touched_.resize(needMask, 0);
    dirty_ = false;
    open_ = false;
}

void rasterizer::moveTo(float x, float y) {
    closePath();
    startX_ = curX_ = x;
    startY_ = curY_ = y;
    open_ = true;
}

void rasterizer::lineTo(float x, float y) {
    if (!open_) moveTo(curX_, curY_);
    edge(curX_, curY_, x, y);
    curX_ = x;
    curY_ = y;
}

void rasterizer::closePath() {
    if (!open_) return;
    if (curX_ != startX_ || curY_ != startY_) edge(curX_, curY_, startX_, startY_);
    curX_ = startX_;
    curY_ = startY_;
    open_ = false;
}

void rasterizer::edge(float x0, float y0, float x1, float y1) {
    if (y0 == y1 || h_ == 0 || w_ == 0) return;
    if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) return;
    float dir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    if (y1 <= 0 || y0 >= static_cast<float>(h_)) return;
    dirty_ = true;
    const double dxdy = (static_cast<double>(x1) - x0) / (static_cast<double>(y1) - y0);
    const int rowFirst = static_cast<int>(std::max(0.0, std::floor(static_cast<double>(y0))));
    const int rowEnd = static_cast<int>(std::min(static_cast<double>(h_), std::ceil(static_cast<double>(y1))));
    const int stride = w_ + 1;
    // Deposits left of the area add to every pixel of the row, exactly as if they
    // were made in column 0; deposits right of it reach no pixel.
    auto clampCol = [this](long c) { return static_cast<int>(std::clamp<long>(c, 0, w_)); };

    for (int row = rowFirst; row < rowEnd; ++row) {
        const double ya = std::max<double>(y0, row);
        const double yb = std::min<double>(y1, row + 1);
        const double d = dir * (yb - ya);
        if (d == 0) continue;
        const double xa = x0 + (ya - y0) * dxdy;
        const double xb = x0 + (yb - y0) * dxdy;
        const double xmin = std::min(xa, xb), xmax = std::max(xa, xb);
        float* a = acc_.data() + static_cast<std::size_t>(row) * stride;
        std::uint64_t* m = touched_.data() + static_cast<std::size_t>(row) * maskStride_;

        const double c0 = std::floor(xmin);
        // Cell indices only matter up to one cell beyond either side of the area.
        const double lo = -1, hi = static_cast<double>(w_) + 1;
        const long i0 = static_cast<long>(std::clamp(c0, lo, hi));
        const long i1 = static_cast<long>(std::clamp(std::ceil(xmax) - 1, lo, hi));  // last cell touched
        if (i1 <= i0) {
            // Within one cell: the pixel is covered right of the edge's mean x.
            const double inside = (c0 + 1) - 0.5 * (xmin + xmax);
            deposit(a, m, clampCol(i0), d * inside);
            deposit(a, m, clampCol(i0 + 1), d * (1 - inside));
            continue;
        }
        // Across several cells: the share of the edge lying left of x grows linearly
        // from xmin to xmax; a pixel's coverage is that share integrated over it.
        const double len = xmax - xmin;
        auto integral = [&](double x) {  // ∫ from xmin to x of the share
            if (x <= xmin) return 0.0;
            if (x >= xmax) return 0.5 * len + (x - xmax);
            return (x - xmin) * (x - xmin) / (2 * len);
        };
        double prev = 0;
        const long first = std::max<long>(i0, 0), last = std::min<long>(i1, w_ - 1);
        for (long c = first; c <= last; ++c) {
            const double cov = d * (integral(static_cast<double>(c + 1)) - integral(static_cast<double>(c)));
            deposit(a, m, static_cast<int>(c), cov - prev);
            prev = cov;
        }
        deposit(a, m, clampCol(i1 + 1), d - prev);
    }
}

}  // namespace kalmeo
