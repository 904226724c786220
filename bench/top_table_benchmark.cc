// One thread's top table under each arrival order of keys: a million
// inserts, then the rows taken. Descending keys were the worst case of a
// sorted linked list; ascending keys raise the floor on every trim.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ranking/top_table.h"

namespace {

enum Order { kRandom, kAscending, kDescending, kAllEqual };

std::vector<double> Keys(Order order, std::size_t count) {
  std::vector<double> keys(count);
  std::mt19937_64 random(42);
  for (std::size_t i = 0; i < count; ++i) {
    switch (order) {
      case kRandom:
        keys[i] = static_cast<double>(random() % 1000000000000ULL);
        break;
      case kAscending:
        keys[i] = static_cast<double>(i);
        break;
      case kDescending:
        keys[i] = static_cast<double>(count - i);
        break;
      case kAllEqual:
        keys[i] = 1.0;
        break;
    }
  }
  return keys;
}

// One scanning thread's part: every key offered, then the table taken.
void TopTableThenRows(benchmark::State& state) {
  auto order = static_cast<Order>(state.range(0));
  auto count = static_cast<std::size_t>(state.range(1));
  auto limit = static_cast<std::size_t>(state.range(2));
  std::vector<double> keys = Keys(order, count);
  for (auto _ : state) {
    ranking::TopTable table;
    ranking::TableInit(table, limit);
    ranking::KeySummary keys_seen;
    ranking::TableInsertBlock(table, keys_seen, 0, keys.data(), count, nullptr, 0);
    ranking::KeyWatch watch;
    ranking::WatchBlock(watch, keys_seen);
    std::vector<ranking::RankEntry> rows = ranking::TableTakeRows(table, watch);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void BestArguments(benchmark::internal::Benchmark* bench) {
  for (int order : {kRandom, kAscending, kDescending, kAllEqual}) {
    for (int limit : {10, 65535}) bench->Args({order, 1000000, limit});
  }
  bench->ArgNames({"order", "users", "limit"});
}

BENCHMARK(TopTableThenRows)->Apply(BestArguments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
