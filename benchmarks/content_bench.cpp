// Start-up cost of the built-in content: parsing every embedded data file and
// assembling the tables, as the first use of the content does once.
#include <benchmark/benchmark.h>

#include "content/content_tables.hpp"

namespace kalmeo {
namespace content_bench {

void contentTablesStartup(benchmark::State& state) {
    for (auto _ : state) {
        auto tables = loadEmbeddedContent();
        if (!tables) state.SkipWithError(tables.message().c_str());
        benchmark::DoNotOptimize(tables);
    }
}
BENCHMARK(contentTablesStartup)->Unit(benchmark::kMillisecond);

}  // namespace content_bench
}  // namespace kalmeo
