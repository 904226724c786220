#include "scan/period_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "ranking/top_table.h"
#include "scan/block_totals.h"
#include "scan/stop_numbers.h"

namespace scan {

namespace {

// Name hashes are spread evenly: their top bits place each user in one
// of these buckets, which are then small to sort.
constexpr int kBucketBits = 16;

std::size_t BucketOf(std::uint64_t hash) {
  return static_cast<std::size_t>(hash >> (64 - kBucketBits));
}

// What a counter did from `from` to `to`: a counter lower than before was
// reset, and counts from zero. Not a number where either is not, or where
// both are the same infinity.
double Since(double to, double from) {
  if (std::isnan(to) || std::isnan(from)) return std::numeric_limits<double>::quiet_NaN();
  return to >= from ? to - from : to;
}

host::UserNumbers NumbersOf(const history::BaselineEntry& entry) {
  return {entry.upload_bytes, entry.download_bytes, static_cast<double>(entry.calls),
          static_cast<double>(entry.messages)};
}

host::UserNumbers Since(const host::UserNumbers& to, const host::UserNumbers& from) {
  return {Since(to.upload_bytes, from.upload_bytes), Since(to.download_bytes, from.download_bytes),
          Since(to.calls, from.calls), Since(to.messages, from.messages)};
}

bool AnyNotANumber(const host::UserNumbers& numbers) {
  return std::isnan(numbers.upload_bytes) || std::isnan(numbers.download_bytes) ||
         std::isnan(numbers.calls) || std::isnan(numbers.messages);
}

template <typename T>
void Free(std::vector<T>& values) {
  std::vector<T>().swap(values);
}

// The baseline's entries are read this many at a time.
constexpr std::size_t kChunkEntries = 16384;

}  // namespace

UsersByName SortUsersByName(CapturedUsers& users) {
  const std::size_t count = users.name_hash.size();
  std::vector<std::uint32_t> starts((std::size_t{1} << kBucketBits) + 1, 0);
  for (std::uint64_t hash : users.name_hash) ++starts[BucketOf(hash) + 1];
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  UsersByName sorted;
  sorted.now.resize(count);
  sorted.record.resize(count);
  sorted.excluded.resize(count);
  // Read in record order, each user put in its bucket: a bucket holds its
  // users in record order.
  {
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t r = 0; r < count; ++r) {
      const std::uint32_t at = next[BucketOf(users.name_hash[r])]++;
      sorted.now[at] = {users.name_hash[r], users.upload_bytes[r], users.download_bytes[r],
                        users.calls[r], users.messages[r]};
      sorted.record[at] = static_cast<std::uint32_t>(r);
      sorted.excluded[at] = users.excluded[r];
    }
  }
  users = CapturedUsers{};
  // Then each bucket, a few users, by hash: ties keep their record order.
  std::vector<std::uint32_t> order;
  std::vector<history::BaselineEntry> now;
  std::vector<std::uint32_t> record;
  std::vector<std::uint8_t> excluded;
  for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
    const std::size_t first = starts[b];
    const std::size_t size = starts[b + 1] - first;
    if (size < 2) continue;
    order.resize(size);
    for (std::size_t k = 0; k < size; ++k) order[k] = static_cast<std::uint32_t>(k);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
      return sorted.now[first + x].name_hash < sorted.now[first + y].name_hash;
    });
    now.assign(sorted.now.begin() + static_cast<std::ptrdiff_t>(first),
               sorted.now.begin() + static_cast<std::ptrdiff_t>(first + size));
    record.assign(sorted.record.begin() + static_cast<std::ptrdiff_t>(first),
                  sorted.record.begin() + static_cast<std::ptrdiff_t>(first + size));
    excluded.assign(sorted.excluded.begin() + static_cast<std::ptrdiff_t>(first),
                    sorted.excluded.begin() + static_cast<std::ptrdiff_t>(first + size));
    for (std::size_t k = 0; k < size; ++k) {
      sorted.now[first + k] = now[order[k]];
      sorted.record[first + k] = record[order[k]];
      sorted.excluded[first + k] = excluded[order[k]];
    }
  }
  return sorted;
}

void TakeNumbersOfNow(const UsersByName& users, PeriodNumbers& numbers) {
  const std::size_t count = users.now.size();
  numbers.of.resize(count);
  for (std::size_t i = 0; i < count; ++i) numbers.of[i] = NumbersOf(users.now[i]);
  numbers.present.assign(count, 1);
}

void StartJoin(PeriodNumbers& numbers, std::size_t users, JoinUse use, BaselineJoin& join) {
  join = BaselineJoin{};
  if (use == JoinUse::kLoad) {
    numbers.of.assign(users, host::UserNumbers{});
    numbers.present.assign(users, 0);
  }
}

void JoinChunk(const UsersByName& users, BaselineJoin& join,
               std::span<const history::BaselineEntry> entries, JoinUse use,
               PeriodNumbers& numbers) {
  const std::size_t count = users.now.size();
  std::size_t next = join.next;
  for (const history::BaselineEntry& entry : entries) {
    // Today's users of a smaller hash are not in the baseline.
    while (next < count && users.now[next].name_hash < entry.name_hash) ++next;
    // An entry whose user is gone pairs with nobody.
    if (next == count || users.now[next].name_hash != entry.name_hash) continue;
    const std::size_t i = next++;
    if (use == JoinUse::kLoad) {
      numbers.of[i] = NumbersOf(entry);
      numbers.present[i] = 1;
    } else if (numbers.present[i] != 0) {
      numbers.of[i] = Since(numbers.of[i], NumbersOf(entry));
    }
  }
  join.next = next;
}

void AmountsSinceBaseline(const UsersByName& users, PeriodNumbers& numbers) {
  const std::size_t count = users.now.size();
  for (std::size_t i = 0; i < count; ++i) {
    const host::UserNumbers now = NumbersOf(users.now[i]);
    numbers.of[i] = numbers.present[i] != 0 ? Since(now, numbers.of[i]) : now;
  }
}

void FinishLastPeriod(PeriodNumbers& numbers) {
  const std::size_t count = numbers.present.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (numbers.present[i] == 0) numbers.of[i] = host::UserNumbers{};
  }
}

platform::Status JoinBaseline(platform::File& history_file, const history::BaselineInfo& info,
                              const UsersByName& users, JoinUse use, PeriodNumbers& numbers,
                              history::Fault* fault) {
  BaselineJoin join;
  StartJoin(numbers, users.now.size(), use, join);
  std::vector<history::BaselineEntry> chunk(kChunkEntries);
  history::BaselineReader reader = history::StartBaseline(info);
  for (;;) {
    std::size_t got = 0;
    platform::Status status = history::ReadBaselineChunk(history_file, reader, chunk, &got, fault);
    if (!status.ok() || *fault != history::Fault::kNone) return status;
    if (got == 0) return status;
    JoinChunk(users, join, std::span(chunk).first(got), use, numbers);
  }
}

PeriodRanking RankPeriod(const PeriodNumbers& amounts, const UsersByName& users,
                         std::span<const TableRequest> tables) {
  PeriodRanking ranking;
  const std::size_t count = users.now.size();
  // Before any other rule: the first record whose amount is not a number.
  std::int64_t not_a_number = -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (!AnyNotANumber(amounts.of[i])) continue;
    const std::int64_t record = users.record[i];
    if (not_a_number < 0 || record < not_a_number) not_a_number = record;
  }
  if (not_a_number >= 0) {
    ranking.stop =
        ScanStop{kFloatInvalid, StopCause::kKeyCompare, platform::Operation::kNone, not_a_number};
    return ranking;
  }
  std::vector<ranking::TopTable> tops(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    ranking::TableInit(tops[t], tables[t].rows, count);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const host::UserNumbers& numbers = amounts.of[i];
    int stop = 0;
    if (!AddUserToTotals(ranking.totals, numbers, &stop)) {
      ranking.stop = ScanStop{stop, StopCause::kTotals, platform::Operation::kNone,
                              static_cast<std::int64_t>(users.record[i])};
      return ranking;
    }
    if (users.excluded[i] != 0) continue;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const double key = host::NumberOf(numbers, host::KeyOf(tables[t].mode));
      if (key > 0.0 && key >= tops[t].floor) {
        ranking::TableKeep(tops[t],
                           ranking::RankEntry{static_cast<std::int32_t>(users.record[i]), key});
      }
    }
  }
  // Each row's numbers, found by its record.
  std::vector<std::uint32_t> place(count);
  for (std::size_t i = 0; i < count; ++i) place[users.record[i]] = static_cast<std::uint32_t>(i);
  ranking.rows.resize(tables.size());
  ranking.numbers.resize(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    ranking.rows[t] = ranking::TableTakeRows(tops[t], ranking::KeyWatch{});
    for (const ranking::RankEntry& row : ranking.rows[t]) {
      ranking.numbers[t].push_back(amounts.of[place[static_cast<std::size_t>(row.RecordNumber)]]);
    }
  }
  return ranking;
}

}  // namespace scan
