// The ranked list under each arrival order of keys: n inserts, then k pops,
// without a limit and with one (-1 is none). Descending keys were the worst
// case of a sorted linked list; ascending keys replace the worst kept entry
// of a limited list on every insert. Beside it, the threaded scan's best
// entries with the same keys and limits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ranking/best_entries.h"
#include "ranking/ranked_list.h"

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

void RankThenTakeTop(benchmark::State& state) {
  auto order = static_cast<Order>(state.range(0));
  auto count = static_cast<std::size_t>(state.range(1));
  auto take = static_cast<std::size_t>(state.range(2));
  std::size_t limit =
      state.range(3) < 0 ? ranking::kUnlimited : static_cast<std::size_t>(state.range(3));
  std::vector<double> keys = Keys(order, count);
  for (auto _ : state) {
    ranking::RankedList list;
    ranking::ListInit(list, limit);
    ranking::ListReserve(list, count);  // as the program does from the file's size
    for (std::size_t i = 0; i < count; ++i) {
      if (ranking::ListInsert(list, ranking::RankEntry{static_cast<std::int32_t>(i), keys[i]}) !=
          ranking::InsertResult::kInserted) {
        state.SkipWithError("not inserted");
        return;
      }
    }
    ranking::RankEntry entry;
    for (std::size_t i = 0; i < take && ranking::ListPopFront(list, entry); ++i) {
      benchmark::DoNotOptimize(entry);
    }
    ranking::ListClear(list);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// One scanning thread's part: every key offered, then the table taken.
void BestEntriesThenRows(benchmark::State& state) {
  auto order = static_cast<Order>(state.range(0));
  auto count = static_cast<std::size_t>(state.range(1));
  auto limit = static_cast<std::size_t>(state.range(2));
  std::vector<double> keys = Keys(order, count);
  for (auto _ : state) {
    ranking::BestEntries best;
    ranking::BestInit(best, limit);
    for (std::size_t i = 0; i < count; ++i) {
      ranking::BestOffer(best, static_cast<std::int32_t>(i), keys[i]);
    }
    std::vector<ranking::RankEntry> rows = ranking::BestRows(best);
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

BENCHMARK(BestEntriesThenRows)->Apply(BestArguments)->Unit(benchmark::kMillisecond);

void Arguments(benchmark::internal::Benchmark* bench) {
  for (int order : {kRandom, kAscending, kDescending, kAllEqual}) {
    for (int count : {10000, 100000, 1000000}) {
      for (int limit : {-1, 10, 65535}) {
        bench->Args({order, count, 10, limit});
        bench->Args({order, count, count, limit});
      }
    }
  }
  bench->ArgNames({"order", "users", "taken", "limit"});
}

BENCHMARK(RankThenTakeTop)->Apply(Arguments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
