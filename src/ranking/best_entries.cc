#include "ranking/best_entries.h"

#include <algorithm>

namespace ranking {

namespace {

// Room beyond the limit: each trim costs O(room), so a small table trims
// every few hundred kept entries, not on every one.
constexpr std::size_t kMinimumSpare = 1024;

constexpr auto Before = [](const RankEntry& a, const RankEntry& b) { return ComesBefore(a, b); };

void Trim(BestEntries& best) {
  if (best.kept.size() <= best.limit) return;
  if (best.limit == 0) {
    best.kept.clear();
    best.floor = std::numeric_limits<double>::infinity();
    return;
  }
  auto last = best.kept.begin() + static_cast<std::ptrdiff_t>(best.limit - 1);
  std::nth_element(best.kept.begin(), last, best.kept.end(), Before);
  best.floor = last->Key;
  best.kept.resize(best.limit);
}

}  // namespace

std::size_t BestRoom(std::size_t limit) { return limit + std::max(limit, kMinimumSpare); }

void BestInit(BestEntries& best, std::size_t limit) {
  best.kept.clear();
  best.kept.reserve(BestRoom(limit));
  best.limit = limit;
  best.floor = -std::numeric_limits<double>::infinity();
}

void BestKeep(BestEntries& best, const RankEntry& entry) {
  if (best.limit == 0) return;
  if (best.kept.size() == best.kept.capacity()) {
    Trim(best);
    if (entry.Key < best.floor) return;
  }
  best.kept.push_back(entry);
}

void BestMerge(BestEntries& into, BestEntries& from) {
  Trim(from);
  for (const RankEntry& entry : from.kept) {
    // Records of another thread come in any order: only a key below the
    // floor is surely out.
    if (entry.Key < into.floor) continue;
    if (into.kept.size() == into.kept.capacity()) Trim(into);
    into.kept.push_back(entry);
  }
}

std::vector<RankEntry> BestRows(BestEntries& best) {
  Trim(best);
  // In place: memory may be short after a large scan.
  std::sort(best.kept.begin(), best.kept.end(), Before);
  std::vector<RankEntry> rows = std::move(best.kept);
  best.kept.clear();
  return rows;
}

}  // namespace ranking
