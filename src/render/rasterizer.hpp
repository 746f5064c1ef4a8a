#pragma once
// Anti-aliased polygon filling by accumulation: every edge deposits its signed
// area and cover into the cells of the rows it crosses, and a running sum along a
// row gives each pixel's signed coverage. Coverage is min(1, |sum|), so
// overlapping outlines of one fill merge instead of darkening, and an outline
// added with the opposite orientation cuts a hole.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace kalmeo {

class rasterizer {
public:
    // Prepares an empty width × height area; the buffer is reused between fills.
    void reset(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void closePath();

    // Calls run(y, x0, x1, coverage) for consecutive runs of pixels [x0, x1) of row
    // y that share one coverage in [0, 1], zero included, covering every pixel
    // once; the area is empty again afterwards. Inside and outside a shape the
    // runs are long, so callers can fill them without looking at each pixel.
    template <class F>
    void sweep(F&& run) {
        closePath();
        const int stride = w_ + 1;
        for (int y = 0; y < h_; ++y) {
            float* a = acc_.data() + static_cast<std::size_t>(y) * stride;
            std::uint64_t* m = touched_.data() + static_cast<std::size_t>(y) * maskStride_;
            float sum = 0;
            int x = 0;
            while (x < w_) {
                sum += a[x];
                a[x] = 0;
                const int end = nextTouched(m, x + 1);
                float c = sum < 0 ? -sum : sum;
                run(y, x, end, c > 1 ? 1.0f : c);
                x = end;
            }
            a[w_] = 0;
            std::fill(m, m + maskStride_, 0);
        }
        dirty_ = false;
    }

private:
    void edge(float x0, float y0, float x1, float y1);
    void deposit(float* rowCells, std::uint64_t* rowMask, int col, double v) {
        rowCells[col] += static_cast<float>(v);
        rowMask[col >> 6] |= std::uint64_t{1} << (col & 63);
    }
    // The first cell from "from" on that received a deposit, or the row's width.
    int nextTouched(const std::uint64_t* m, int from) const {
        if (from >= w_) return w_;
        int word = from >> 6;
        std::uint64_t bits = m[word] & (~std::uint64_t{0} << (from & 63));
        while (!bits) {
            if (++word >= maskStride_) return w_;
            bits = m[word];
        }
        return std::min(w_, word * 64 + std::countr_zero(bits));
    }

    int w_ = 0;
    int h_ = 0;
    std::vector<float> acc_;  // h rows of w + 1 cells; the last cell takes what lies right of the area
    std::vector<std::uint64_t> touched_;  // per row, one bit per cell that received a deposit
    int maskStride_ = 0;
    bool dirty_ = false;
    float startX_ = 0, startY_ = 0, curX_ = 0, curY_ = 0;
    bool open_ = false;
};

}  // namespace kalmeo
