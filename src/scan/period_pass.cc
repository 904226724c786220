#include "scan/period_pass.h"

#include <algorithm>
#include <cmath>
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
  if (std::isnan(to) || std::isnan(from)) return std::nan("");
  return to >= from ? to - from : to;
}

void Resize(PeriodNumbers& numbers, std::size_t records) {
  numbers.upload_bytes.assign(records, 0.0);
  numbers.download_bytes.assign(records, 0.0);
  numbers.calls.assign(records, 0.0);
  numbers.messages.assign(records, 0.0);
  numbers.present.assign(records, 0);
}

host::UserNumbers NumbersAt(const PeriodNumbers& numbers, std::size_t record) {
  return {numbers.upload_bytes[record], numbers.download_bytes[record], numbers.calls[record],
          numbers.messages[record]};
}

bool AnyNotANumber(const host::UserNumbers& numbers) {
  return std::isnan(numbers.upload_bytes) || std::isnan(numbers.download_bytes) ||
         std::isnan(numbers.calls) || std::isnan(numbers.messages);
}

// The baseline's entries are read this many at a time.
constexpr std::size_t kChunkEntries = 16384;

}  // namespace

UsersByName SortUsersByName(const CapturedUsers& users) {
  const std::size_t count = users.name_hash.size();
  std::vector<std::uint32_t> starts((std::size_t{1} << kBucketBits) + 1, 0);
  for (std::uint64_t hash : users.name_hash) ++starts[BucketOf(hash) + 1];
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  UsersByName sorted;
  sorted.hash.resize(count);
  sorted.record.resize(count);
  // Records in increasing order: each bucket holds its users in record
  // order already.
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t r = 0; r < count; ++r) {
    const std::uint32_t at = next[BucketOf(users.name_hash[r])]++;
    sorted.hash[at] = users.name_hash[r];
    sorted.record[at] = static_cast<std::uint32_t>(r);
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> bucket;
  for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
    const std::size_t first = starts[b];
    const std::size_t end = starts[b + 1];
    if (end - first < 2) continue;
    bucket.clear();
    for (std::size_t i = first; i < end; ++i) bucket.emplace_back(sorted.hash[i], sorted.record[i]);
    std::sort(bucket.begin(), bucket.end());
    for (std::size_t i = first; i < end; ++i) {
      sorted.hash[i] = bucket[i - first].first;
      sorted.record[i] = bucket[i - first].second;
    }
  }
  return sorted;
}

void TakeNumbersOfNow(const CapturedUsers& users, PeriodNumbers& numbers) {
  const std::size_t count = users.name_hash.size();
  numbers.upload_bytes.assign(users.upload_bytes.begin(), users.upload_bytes.end());
  numbers.download_bytes.assign(users.download_bytes.begin(), users.download_bytes.end());
  numbers.calls.assign(users.calls.begin(), users.calls.end());
  numbers.messages.assign(users.messages.begin(), users.messages.end());
  numbers.present.assign(count, 1);
}

void StartJoin(PeriodNumbers& numbers, std::size_t records, JoinUse use, BaselineJoin& join) {
  join = BaselineJoin{};
  if (use == JoinUse::kLoad) Resize(numbers, records);
}

void JoinChunk(const UsersByName& users, BaselineJoin& join,
               std::span<const history::BaselineEntry> entries, JoinUse use,
               PeriodNumbers& numbers) {
  const std::size_t count = users.hash.size();
  std::size_t next = join.next;
  for (const history::BaselineEntry& entry : entries) {
    // Today's users of a smaller hash are not in the baseline.
    while (next < count && users.hash[next] < entry.name_hash) ++next;
    // An entry whose user is gone pairs with nobody.
    if (next == count || users.hash[next] != entry.name_hash) continue;
    const std::uint32_t r = users.record[next++];
    if (use == JoinUse::kLoad) {
      numbers.upload_bytes[r] = entry.upload_bytes;
      numbers.download_bytes[r] = entry.download_bytes;
      numbers.calls[r] = entry.calls;
      numbers.messages[r] = entry.messages;
      numbers.present[r] = 1;
    } else if (numbers.present[r] != 0) {
      numbers.upload_bytes[r] = Since(numbers.upload_bytes[r], entry.upload_bytes);
      numbers.download_bytes[r] = Since(numbers.download_bytes[r], entry.download_bytes);
      numbers.calls[r] = Since(numbers.calls[r], entry.calls);
      numbers.messages[r] = Since(numbers.messages[r], entry.messages);
    }
  }
  join.next = next;
}

void AmountsSinceBaseline(const CapturedUsers& now, PeriodNumbers& numbers) {
  const std::size_t count = now.name_hash.size();
  for (std::size_t r = 0; r < count; ++r) {
    const bool present = numbers.present[r] != 0;
    numbers.upload_bytes[r] =
        present ? Since(now.upload_bytes[r], numbers.upload_bytes[r]) : now.upload_bytes[r];
    numbers.download_bytes[r] =
        present ? Since(now.download_bytes[r], numbers.download_bytes[r]) : now.download_bytes[r];
    numbers.calls[r] = present ? Since(now.calls[r], numbers.calls[r]) : now.calls[r];
    numbers.messages[r] = present ? Since(now.messages[r], numbers.messages[r]) : now.messages[r];
  }
}

void FinishLastPeriod(PeriodNumbers& numbers) {
  const std::size_t count = numbers.present.size();
  for (std::size_t r = 0; r < count; ++r) {
    if (numbers.present[r] != 0) continue;
    numbers.upload_bytes[r] = 0.0;
    numbers.download_bytes[r] = 0.0;
    numbers.calls[r] = 0.0;
    numbers.messages[r] = 0.0;
  }
}

platform::Status JoinBaseline(platform::File& history_file, const history::BaselineInfo& info,
                              const UsersByName& users, JoinUse use, PeriodNumbers& numbers,
                              history::Fault* fault) {
  BaselineJoin join;
  StartJoin(numbers, users.hash.size(), use, join);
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

PeriodRanking RankPeriod(const PeriodNumbers& amounts, const CapturedUsers& users,
                         std::span<const TableRequest> tables) {
  PeriodRanking ranking;
  const std::size_t count = users.name_hash.size();
  std::vector<ranking::TopTable> tops(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    ranking::TableInit(tops[t], tables[t].rows, count);
  }
  for (std::size_t r = 0; r < count; ++r) {
    const host::UserNumbers numbers = NumbersAt(amounts, r);
    const auto record = static_cast<std::int64_t>(r);
    if (AnyNotANumber(numbers)) {
      ranking.stop =
          ScanStop{kFloatInvalid, StopCause::kKeyCompare, platform::Operation::kNone, record};
      return ranking;
    }
    int stop = 0;
    if (!AddUserToTotals(ranking.totals, numbers, &stop)) {
      ranking.stop = ScanStop{stop, StopCause::kTotals, platform::Operation::kNone, record};
      return ranking;
    }
    if (users.excluded[r] != 0) continue;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const double key = host::NumberOf(numbers, host::KeyOf(tables[t].mode));
      if (key > 0.0 && key >= tops[t].floor) {
        ranking::TableKeep(tops[t], ranking::RankEntry{static_cast<std::int32_t>(r), key});
      }
    }
  }
  ranking.rows.resize(tables.size());
  ranking.numbers.resize(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    ranking.rows[t] = ranking::TableTakeRows(tops[t], ranking::KeyWatch{});
    for (const ranking::RankEntry& row : ranking.rows[t]) {
      ranking.numbers[t].push_back(NumbersAt(amounts, static_cast<std::size_t>(row.RecordNumber)));
    }
  }
  return ranking;
}

}  // namespace scan
