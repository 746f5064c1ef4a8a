#include "render/row_bands.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace kalmeo {

int bandCount(int rows) {
    int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(rows / 64, 1, cpus);
}

void forEachBand(int rows, const std::function<void(int first, int last)>& work) {
    if (rows < 1) return;
    int n = bandCount(rows);
    auto first = [&](int i) { return static_cast<int>(static_cast<long long>(rows) * i / n); };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(n - 1));
    for (int i = 1; i < n; ++i) {
        try {
            workers.emplace_back(work, first(i), first(i + 1));
        } catch (const std::system_error&) {
            work(first(i), first(i + 1));  // no thread to be had: do the band here
        }
    }
    // The calling thread takes the first band itself instead of waiting idle.
    work(first(0), first(1));
    for (auto& t : workers) t.join();
}

}  // namespace kalmeo
