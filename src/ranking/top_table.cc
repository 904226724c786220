#include "ranking/top_table.h"

#include <algorithm>

namespace ranking {

namespace {

// Room beyond the limit: each trim costs O(room), so a small table trims
// every few hundred kept entries, not on every one.
constexpr std::size_t kMinimumSpare = 1024;

constexpr auto Before = [](const RankEntry& a, const RankEntry& b) { return ComesBefore(a, b); };

void Trim(TopTable& table) {
  if (table.kept.size() <= table.limit) return;
  if (table.limit == 0) {
    table.kept.clear();
    table.floor = std::numeric_limits<double>::infinity();
    return;
  }
  auto last = table.kept.begin() + static_cast<std::ptrdiff_t>(table.limit - 1);
  std::nth_element(table.kept.begin(), last, table.kept.end(), Before);
  table.floor = last->Key;
  table.kept.resize(table.limit);
}

}  // namespace

std::size_t TableRoom(std::size_t limit) { return limit + std::max(limit, kMinimumSpare); }

void TableInit(TopTable& table, std::size_t limit, std::size_t entries) {
  table.kept.clear();
  table.most_room = TableRoom(limit);
  table.kept.reserve(std::min(table.most_room, entries));
  table.limit = limit;
  table.floor = -std::numeric_limits<double>::infinity();
}

void TableGrowRoom(TopTable& table, std::size_t more) {
  std::size_t room = table.kept.capacity();
  if (room >= table.most_room) return;
  table.kept.reserve(more >= table.most_room - room ? table.most_room : room + more);
}

void NoteKey(KeySummary& summary, std::int32_t record_number, double key) {
  if (summary.inserted == 0) {
    summary.first = record_number;
    summary.first_is_nan = std::isnan(key);
  } else {
    summary.second = record_number;
  }
  ++summary.inserted;
}

void TableKeep(TopTable& table, const RankEntry& entry) {
  if (table.limit == 0) return;
  if (table.kept.size() == table.kept.capacity()) {
    Trim(table);
    if (entry.Key < table.floor) return;
  }
  table.kept.push_back(entry);
}

void TableInsertBlock(TopTable& table, KeySummary& summary, std::int32_t first_record,
                      const double* keys, std::size_t count, const std::uint32_t* skip,
                      std::size_t skips) {
  std::size_t begin = 0;
  for (std::size_t s = 0; s <= skips; ++s) {
    std::size_t end = s < skips ? skip[s] : count;
    for (std::size_t i = begin; i < end; ++i) {
      TableInsert(table, summary, first_record + static_cast<std::int32_t>(i), keys[i]);
    }
    begin = end + 1;
  }
}

std::int32_t WatchBlock(KeyWatch& watch, const KeySummary& block) {
  if (block.inserted == 0) return kNoRecord;
  std::int32_t stop = kNoRecord;
  if (watch.inserted == 0) {
    watch.first = block.first;
    watch.first_is_nan = block.first_is_nan;
    stop = block.first_is_nan ? block.second : block.first_nan;
  } else if (watch.first_is_nan) {
    // Only while the NaN is the sole entry; a second insert has stopped.
    stop = block.first;
  } else {
    stop = block.first_nan;
  }
  watch.inserted = std::min(2, watch.inserted + block.inserted);
  return stop;
}

void TableMerge(TopTable& into, TopTable& from) {
  Trim(from);
  // No floor yet and room for all: every entry stays, in one copy (a list
  // of every user is most of a million of them).
  if (into.floor == -std::numeric_limits<double>::infinity() &&
      from.kept.size() <= into.kept.capacity() - into.kept.size()) {
    into.kept.insert(into.kept.end(), from.kept.begin(), from.kept.end());
    TableClear(from);
    return;
  }
  for (const RankEntry& entry : from.kept) {
    // Records of another thread come in any order: only a key below the
    // floor is surely out.
    if (entry.Key < into.floor) continue;
    if (into.kept.size() == into.kept.capacity()) Trim(into);
    into.kept.push_back(entry);
  }
  TableClear(from);
}

std::vector<RankEntry> TableTakeRows(TopTable& table, const KeyWatch& watch) {
  if (watch.inserted == 1 && watch.first_is_nan) {
    TableClear(table);
    std::vector<RankEntry> rows;
    if (table.limit > 0) rows.push_back({watch.first, std::numeric_limits<double>::quiet_NaN()});
    return rows;
  }
  Trim(table);
  // In place: memory may be short after a large scan.
  std::sort(table.kept.begin(), table.kept.end(), Before);
  std::vector<RankEntry> rows = std::move(table.kept);
  TableClear(table);
  return rows;
}

void TableClear(TopTable& table) {
  table.kept.clear();
  table.kept.shrink_to_fit();
  table.floor = -std::numeric_limits<double>::infinity();
}

}  // namespace ranking
