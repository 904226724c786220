// FormatBytes on the kinds of values a bulletin shows.
#include <benchmark/benchmark.h>

#include <vector>

#include "bulletin/column_format.h"

namespace {

// Each iteration formats the whole fixed set of values at width 15, and the item count multiplies
// iterations by the set's size, so the reported rate is per number formatted.
void FormatBytesOf(benchmark::State& state) {
  const std::vector<double> values = {0.0,      999.0, 1234567.0, 48318382080.0, 999999999999.0,
                                      -12345.0, 2.5};
  for (auto _ : state) {
    for (double value : values) benchmark::DoNotOptimize(bulletin::FormatBytes(value, 15));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK(FormatBytesOf);

}  // namespace

BENCHMARK_MAIN();
