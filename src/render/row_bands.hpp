#pragma once
// Splitting a frame into bands of rows rendered on worker threads.
#include <functional>

namespace kalmeo {

// Number of bands for a frame of the given height: one per 64 rows, at least one
// and at most one per logical processor.
int bandCount(int rows);

// Calls work(first, last) for rows first ≤ y < last of every band, band i covering
// rows × i / n up to rows × (i + 1) / n; returns when every band is done. The bands
// run at the same time, so work must only touch its own rows.
void forEachBand(int rows, const std::function<void(int first, int last)>& work);

}  // namespace kalmeo
