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

namespace {

// One baseline on its way through the walk.
struct Stream {
  history::BaselineReader reader;
  std::vector<history::BaselineEntry> chunk;
  std::size_t got = 0;
  std::size_t at = 0;
  bool done = false;
};

// The next entry of the stream, read in when needed; none at its end.
const history::BaselineEntry* Peek(platform::File& file, Stream& stream, PeriodPass& pass) {
  if (stream.at == stream.got && !stream.done) {
    stream.at = 0;
    pass.read =
        history::ReadBaselineChunk(file, stream.reader, stream.chunk, &stream.got, &pass.fault);
    if (!pass.read.ok() || pass.fault != history::Fault::kNone) stream.got = 0;
    if (stream.got == 0) stream.done = true;
  }
  return stream.at < stream.got ? &stream.chunk[stream.at] : nullptr;
}

// The entry of user `hash` in the stream, the next of its name: entries
// of smaller hashes are of users gone since.
const history::BaselineEntry* Match(platform::File& file, Stream& stream, std::uint64_t hash,
                                    PeriodPass& pass) {
  for (;;) {
    const history::BaselineEntry* entry = Peek(file, stream, pass);
    if (entry == nullptr || entry->name_hash > hash) return nullptr;
    ++stream.at;
    if (entry->name_hash == hash) return entry;
  }
}

// A user's numbers at one end of a period: none where its baseline lacks
// the user.
std::optional<host::UserNumbers> At(const PeriodEnd& end, const host::UserNumbers& now,
                                    const std::vector<const history::BaselineEntry*>& matched) {
  if (end.now) return now;
  const history::BaselineEntry* entry = matched[end.baseline];
  if (entry == nullptr) return std::nullopt;
  return NumbersOf(*entry);
}

host::UserNumbers Amounts(const PeriodRequest& period, const host::UserNumbers& now,
                          const std::vector<const history::BaselineEntry*>& matched) {
  std::optional<host::UserNumbers> to = period.to ? At(*period.to, now, matched) : now;
  if (!to) return host::UserNumbers{};
  std::optional<host::UserNumbers> from = At(period.from, now, matched);
  return from ? Since(*to, *from) : *to;
}

// The numbers of every entry a table kept at some time, by record: the
// rows' numbers are found there once the table is done.
struct Kept {
  std::int32_t record;
  host::UserNumbers numbers;
};

}  // namespace

PeriodPass RankPeriods(platform::File* history_file,
                       std::span<const history::BaselineInfo> baselines, const UsersByName& users,
                       std::span<const PeriodRequest> periods) {
  PeriodPass pass;
  std::vector<Stream> streams(baselines.size());
  for (std::size_t b = 0; b < baselines.size(); ++b) {
    streams[b].reader = history::StartBaseline(baselines[b]);
    streams[b].chunk.resize(kChunkEntries);
  }
  std::vector<std::vector<ranking::TopTable>> tops(periods.size());
  std::vector<std::vector<std::vector<Kept>>> kept(periods.size());
  std::vector<RunTotals> totals(periods.size());
  for (std::size_t p = 0; p < periods.size(); ++p) {
    tops[p].resize(periods[p].tables.size());
    kept[p].resize(periods[p].tables.size());
    for (std::size_t t = 0; t < periods[p].tables.size(); ++t) {
      ranking::TableInit(tops[p][t], periods[p].tables[t].rows, users.now.size());
    }
  }
  std::int64_t not_a_number = -1;
  ScanStop overflow;
  std::vector<const history::BaselineEntry*> matched(baselines.size(), nullptr);
  for (std::size_t i = 0; i < users.now.size(); ++i) {
    const history::BaselineEntry& user = users.now[i];
    for (std::size_t b = 0; b < streams.size(); ++b) {
      matched[b] = Match(*history_file, streams[b], user.name_hash, pass);
    }
    if (!pass.read.ok() || pass.fault != history::Fault::kNone) return pass;
    const host::UserNumbers now = NumbersOf(user);
    const std::int64_t record = users.record[i];
    for (std::size_t p = 0; p < periods.size(); ++p) {
      const host::UserNumbers amounts = Amounts(periods[p], now, matched);
      // Before any other rule: the first record whose amount is not a number.
      if (AnyNotANumber(amounts)) {
        if (not_a_number < 0 || record < not_a_number) not_a_number = record;
        continue;
      }
      int stop = 0;
      if (overflow.number == 0 && !AddUserToTotals(totals[p], amounts, &stop)) {
        overflow = ScanStop{stop, StopCause::kTotals, platform::Operation::kNone, record};
      }
      if (users.excluded[i] != 0) continue;
      for (std::size_t t = 0; t < periods[p].tables.size(); ++t) {
        const double key = host::NumberOf(amounts, host::KeyOf(periods[p].tables[t].mode));
        ranking::TopTable& top = tops[p][t];
        if (key > 0.0 && key >= top.floor && top.limit > 0) {
          ranking::TableKeep(top, ranking::RankEntry{static_cast<std::int32_t>(record), key});
          kept[p][t].push_back({static_cast<std::int32_t>(record), amounts});
        }
      }
    }
  }
  // The rest of each baseline, for its checksum.
  for (Stream& stream : streams) {
    while (Peek(*history_file, stream, pass) != nullptr) stream.at = stream.got;
    if (!pass.read.ok() || pass.fault != history::Fault::kNone) return pass;
  }
  if (not_a_number >= 0) {
    pass.stop =
        ScanStop{kFloatInvalid, StopCause::kKeyCompare, platform::Operation::kNone, not_a_number};
    return pass;
  }
  if (overflow.number != 0) {
    pass.stop = overflow;
    return pass;
  }
  pass.periods.resize(periods.size());
  for (std::size_t p = 0; p < periods.size(); ++p) {
    PeriodRanking& ranking = pass.periods[p];
    ranking.totals = totals[p];
    for (std::size_t t = 0; t < periods[p].tables.size(); ++t) {
      std::vector<Kept>& by_record = kept[p][t];
      std::sort(by_record.begin(), by_record.end(),
                [](const Kept& a, const Kept& b) { return a.record < b.record; });
      ranking.rows.push_back(ranking::TableTakeRows(tops[p][t], ranking::KeyWatch{}));
      std::vector<host::UserNumbers> numbers;
      for (const ranking::RankEntry& row : ranking.rows.back()) {
        auto found = std::lower_bound(
            by_record.begin(), by_record.end(), row.RecordNumber,
            [](const Kept& entry, std::int32_t record) { return entry.record < record; });
        numbers.push_back(found->numbers);
      }
      ranking.numbers.push_back(std::move(numbers));
      Free(by_record);
    }
  }
  return pass;
}

}  // namespace scan
