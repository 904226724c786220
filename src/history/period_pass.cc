#include "history/period_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "history/history_store.h"
#include "platform/process.h"
#include "ranking/top_table.h"
#include "scan/block_totals.h"
#include "scan/hand_over.h"
#include "scan/stop_numbers.h"

namespace history {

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

host::UserNumbers NumbersOf(const BaselineEntry& entry) {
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

namespace {

// The users of buckets [first, end) put in place and sorted: read in
// record order, each user into its bucket (a bucket then holds its users
// in record order), then each bucket, a few users, by hash, ties kept in
// that order. Buckets of different ranges are apart, so ranges go on
// threads of their own.
void SortBuckets(const scan::CapturedUsers& users, const std::vector<std::uint32_t>& starts,
                 std::size_t first, std::size_t end, UsersByName& sorted) {
  std::vector<std::uint32_t> next(starts.begin() + static_cast<std::ptrdiff_t>(first),
                                  starts.begin() + static_cast<std::ptrdiff_t>(end));
  const std::size_t count = users.name_hash.size();
  for (std::size_t r = 0; r < count; ++r) {
    const std::size_t bucket = BucketOf(users.name_hash[r]);
    if (bucket < first || bucket >= end) continue;
    const std::uint32_t at = next[bucket - first]++;
    sorted.now[at] = {users.name_hash[r], users.upload_bytes[r], users.download_bytes[r],
                      users.calls[r], users.messages[r]};
    sorted.record[at] = static_cast<std::uint32_t>(r);
    sorted.excluded[at] = users.excluded[r];
  }
  struct Placed {
    BaselineEntry now;
    std::uint32_t record;
    std::uint8_t excluded;
  };
  std::vector<Placed> bucket;
  for (std::size_t b = first; b < end; ++b) {
    const std::size_t from = starts[b];
    const std::size_t size = starts[b + 1] - from;
    if (size < 2) continue;
    bucket.clear();
    for (std::size_t k = from; k < from + size; ++k) {
      bucket.push_back({sorted.now[k], sorted.record[k], sorted.excluded[k]});
    }
    // A few users each, as a rule: by insertion, which keeps ties in record
    // order. Names made to share their hashes' top bits fill one bucket.
    if (size > 64) {
      std::stable_sort(bucket.begin(), bucket.end(), [](const Placed& x, const Placed& y) {
        return x.now.name_hash < y.now.name_hash;
      });
    }
    for (std::size_t k = 1; k < size; ++k) {
      const Placed user = bucket[k];
      std::size_t at = k;
      for (; at > 0 && bucket[at - 1].now.name_hash > user.now.name_hash; --at) {
        bucket[at] = bucket[at - 1];
      }
      bucket[at] = user;
    }
    for (std::size_t k = 0; k < size; ++k) {
      sorted.now[from + k] = bucket[k].now;
      sorted.record[from + k] = bucket[k].record;
      sorted.excluded[from + k] = bucket[k].excluded;
    }
  }
}

// A thread of its own: the signals that end the process are the caller's,
// and so is a lack of memory, told through `*failed`.
void SortBucketsOnThread(const scan::CapturedUsers& users, const std::vector<std::uint32_t>& starts,
                         std::size_t first, std::size_t end, UsersByName& sorted,
                         std::uint8_t* failed) {
  platform::BlockEndingSignalsInThisThread();
  try {
    SortBuckets(users, starts, first, end, sorted);
  } catch (const std::bad_alloc&) {
    *failed = 1;
  }
}

// Joins the threads however the caller leaves.
struct JoinedThreads {
  std::vector<std::thread> threads;
  ~JoinedThreads() {
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  }
};

// Up to this many threads sort, each a range of buckets: each reads every
// user's hash, so more would cost more than they save.
constexpr int kMostSortThreads = 8;

}  // namespace

UsersByName SortUsersByName(scan::CapturedUsers& users) {
  const std::size_t count = users.name_hash.size();
  std::vector<std::uint32_t> starts((std::size_t{1} << kBucketBits) + 1, 0);
  for (std::uint64_t hash : users.name_hash) ++starts[BucketOf(hash) + 1];
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  UsersByName sorted;
  sorted.now.resize(count);
  sorted.record.resize(count);
  sorted.excluded.resize(count);
  const std::size_t buckets = starts.size() - 1;
  // A thread for each range of about the same number of users.
  const int threads =
      count < 100000 ? 1 : std::clamp(platform::AvailableProcessors(), 1, kMostSortThreads);
  std::vector<std::size_t> edges = {0};
  for (int t = 1; t < threads; ++t) {
    const std::size_t wanted =
        count * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
    edges.push_back(static_cast<std::size_t>(
        std::lower_bound(starts.begin(), starts.end() - 1, wanted) - starts.begin()));
  }
  edges.push_back(buckets);
  std::vector<std::uint8_t> failed(edges.size(), 0);
  std::size_t untaken = buckets;  // from here on no thread took the buckets
  {
    JoinedThreads running;
    running.threads.reserve(edges.size());
    for (std::size_t t = 1; t + 1 < edges.size(); ++t) {
      try {
        running.threads.emplace_back(SortBucketsOnThread, std::cref(users), std::cref(starts),
                                     edges[t], edges[t + 1], std::ref(sorted), &failed[t]);
      } catch (const std::system_error&) {
        untaken = edges[t];
        break;
      }
    }
    SortBuckets(users, starts, 0, edges[1], sorted);
    if (untaken < buckets) SortBuckets(users, starts, untaken, buckets, sorted);
  }
  for (std::uint8_t thread_failed : failed) {
    if (thread_failed != 0) throw std::bad_alloc();
  }
  users = scan::CapturedUsers{};
  return sorted;
}

namespace {

// How the reading of a walk's baselines went: the first stream's failure,
// which no other stream's good read after it takes back.
struct ReadState {
  platform::Status read;
  Fault fault = Fault::kNone;
  bool failed() const { return !read.ok() || fault != Fault::kNone; }
  void Add(const platform::Status& chunk_read, Fault chunk_fault) {
    if (failed()) return;
    read = chunk_read;
    fault = chunk_fault;
  }
};

// One baseline on its way through the walk. A thread of its own reads it
// a chunk ahead of the walk, into one of two chunks while the walk takes
// the other, and checks its checksum at its end; without a thread the walk
// reads it itself.
struct Stream {
  BaselineReader reader;
  std::array<std::vector<BaselineEntry>, 2> chunks;
  // Guarded by `mutex`: which chunk is read in, and which the walk holds.
  scan::ChunkTurns turns;
  std::array<std::size_t, 2> got{};
  platform::Status read;
  Fault fault = Fault::kNone;
  bool stop = false;  // the walk needs no more
  std::mutex mutex;
  std::condition_variable changed;
  // The walk's.
  std::size_t chunk = 0;  // the one it takes entries from
  std::size_t at = 0;
  std::size_t in_chunk = 0;
  bool done = false;
  std::thread reading;
};

void ReadAhead(Stream& stream, platform::FileSystem& fs, platform::File& file) {
  platform::BlockEndingSignalsInThisThread();
  for (;;) {
    std::size_t k = 0;
    {
      std::unique_lock<std::mutex> lock(stream.mutex);
      stream.changed.wait(lock, [&] { return scan::ChunkFree(stream.turns) || stream.stop; });
      if (stream.stop) return;
      k = stream.turns.fill;
    }
    std::size_t got = 0;
    Fault fault = Fault::kNone;
    platform::Status read =
        ReadBaselineRange(fs, file, stream.reader, stream.chunks[k], &got, &fault);
    const bool last = got == 0 || !read.ok() || fault != Fault::kNone;
    {
      std::lock_guard<std::mutex> lock(stream.mutex);
      stream.got[k] = last ? 0 : got;
      stream.read = read;
      stream.fault = fault;
      scan::ChunkFilled(stream.turns);
    }
    stream.changed.notify_all();
    if (last) return;
  }
}

// Every stream's thread stopped and joined however the walk ends.
struct Streams {
  std::vector<Stream> each;
  explicit Streams(std::size_t count) : each(count) {}
  ~Streams() {
    for (Stream& stream : each) {
      if (!stream.reading.joinable()) continue;
      {
        std::lock_guard<std::mutex> lock(stream.mutex);
        stream.stop = true;
      }
      stream.changed.notify_all();
      stream.reading.join();
    }
  }
};

// The next entry of the stream, read in when needed; none at its end.
const BaselineEntry* Peek(platform::FileSystem& fs, platform::File& file, Stream& stream,
                          ReadState& state) {
  if (stream.at == stream.in_chunk && !stream.done) {
    stream.at = 0;
    if (stream.reading.joinable()) {
      std::unique_lock<std::mutex> lock(stream.mutex);
      if (scan::ChunkGiveBack(stream.turns)) stream.changed.notify_all();
      stream.changed.wait(lock, [&] { return scan::ChunkReady(stream.turns); });
      stream.chunk = scan::ChunkTake(stream.turns);
      stream.in_chunk = stream.got[stream.chunk];
      state.Add(stream.read, stream.fault);
    } else {
      Fault fault = Fault::kNone;
      const platform::Status read =
          ReadBaselineRange(fs, file, stream.reader, stream.chunks[0], &stream.in_chunk, &fault);
      if (!read.ok() || fault != Fault::kNone) stream.in_chunk = 0;
      state.Add(read, fault);
    }
    if (stream.in_chunk == 0) stream.done = true;
  }
  return stream.at < stream.in_chunk ? &stream.chunks[stream.chunk][stream.at] : nullptr;
}

// The entry of user `hash` in the stream, the next of its name: entries
// of smaller hashes are of users gone since.
const BaselineEntry* Match(platform::FileSystem& fs, platform::File& file, Stream& stream,
                           std::uint64_t hash, ReadState& state) {
  for (;;) {
    const BaselineEntry* entry = Peek(fs, file, stream, state);
    if (entry == nullptr || entry->name_hash > hash) return nullptr;
    ++stream.at;
    if (entry->name_hash == hash) return entry;
  }
}

// A user's numbers at one end of a period: none where its baseline lacks
// the user.
std::optional<host::UserNumbers> At(const PeriodEnd& end, const host::UserNumbers& now,
                                    const std::vector<const BaselineEntry*>& matched) {
  if (end.now) return now;
  const BaselineEntry* entry = matched[end.baseline];
  if (entry == nullptr) return std::nullopt;
  return NumbersOf(*entry);
}

host::UserNumbers Amounts(const PeriodRequest& period, const host::UserNumbers& now,
                          const std::vector<const BaselineEntry*>& matched) {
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

namespace {

// One period's walk, on a thread of its own: its baselines streamed (a
// baseline two periods need is read by each), its tables and totals. The
// walks are apart but for what they only read.
struct PeriodWalk {
  const PeriodRequest* request = nullptr;
  PeriodRanking ranking;
  std::int64_t not_a_number = -1;  // the first record whose amount is not a number
  scan::ScanStop overflow;
  ReadState status;  // the reading of its baselines
  bool out_of_memory = false;
};

void Walk(platform::FileSystem& fs, platform::File& file, std::span<const BaselineInfo> baselines,
          const UsersByName& users, PeriodWalk& walk) {
  const PeriodRequest& period = *walk.request;
  ReadState& state = walk.status;
  // Its baselines, by their index among `baselines`.
  std::vector<std::size_t> needed;
  for (const PeriodEnd* end : {&period.from, period.to ? &*period.to : nullptr}) {
    if (end != nullptr && !end->now) needed.push_back(end->baseline);
  }
  Streams all(needed.size());
  std::vector<Stream>& streams = all.each;
  for (std::size_t s = 0; s < needed.size(); ++s) {
    streams[s].reader = StartBaseline(baselines[needed[s]]);
    for (std::vector<BaselineEntry>& chunk : streams[s].chunks) {
      chunk.resize(kChunkEntries);
    }
    try {
      streams[s].reading =
          std::thread(ReadAhead, std::ref(streams[s]), std::ref(fs), std::ref(file));
    } catch (const std::system_error&) {
      // Read by the walk itself.
    }
  }
  std::vector<ranking::TopTable> tops(period.tables.size());
  std::vector<std::vector<Kept>> kept(period.tables.size());
  for (std::size_t t = 0; t < period.tables.size(); ++t) {
    ranking::TableInit(tops[t], period.tables[t].rows, users.now.size());
  }
  scan::RunTotals& totals = walk.ranking.totals;
  std::vector<const BaselineEntry*> matched(baselines.size(), nullptr);
  for (std::size_t i = 0; i < users.now.size(); ++i) {
    const BaselineEntry& user = users.now[i];
    for (std::size_t s = 0; s < streams.size(); ++s) {
      matched[needed[s]] = Match(fs, file, streams[s], user.name_hash, state);
    }
    if (state.failed()) return;
    const std::int64_t record = users.record[i];
    const host::UserNumbers amounts = Amounts(period, NumbersOf(user), matched);
    // Before any other rule: the first record whose amount is not a number.
    if (AnyNotANumber(amounts)) {
      if (walk.not_a_number < 0 || record < walk.not_a_number) walk.not_a_number = record;
      continue;
    }
    int stop = 0;
    if (walk.overflow.number == 0 && !scan::AddUserToTotals(totals, amounts, &stop)) {
      walk.overflow =
          scan::ScanStop{stop, scan::StopCause::kTotals, platform::Operation::kNone, record};
    }
    if (users.excluded[i] != 0) continue;
    for (std::size_t t = 0; t < period.tables.size(); ++t) {
      const double key = host::NumberOf(amounts, host::KeyOf(period.tables[t].mode));
      ranking::TopTable& top = tops[t];
      if (key > 0.0 && key >= top.floor && top.limit > 0) {
        ranking::TableKeep(top, ranking::RankEntry{static_cast<std::int32_t>(record), key});
        kept[t].push_back({static_cast<std::int32_t>(record), amounts});
      }
    }
  }
  // The rest of each baseline, for its checksum.
  for (Stream& stream : streams) {
    while (Peek(fs, file, stream, state) != nullptr) stream.at = stream.in_chunk;
    if (state.failed()) return;
  }
  for (std::size_t t = 0; t < period.tables.size(); ++t) {
    std::vector<Kept>& by_record = kept[t];
    std::sort(by_record.begin(), by_record.end(),
              [](const Kept& a, const Kept& b) { return a.record < b.record; });
    const std::vector<ranking::RankEntry> entries =
        ranking::TableTakeRows(tops[t], ranking::KeyWatch{});
    PeriodTable& table = walk.ranking.tables.emplace_back();
    table.list = period.tables[t].list;
    table.rows.reserve(entries.size());
    for (const ranking::RankEntry& entry : entries) {
      auto found = std::lower_bound(
          by_record.begin(), by_record.end(), entry.RecordNumber,
          [](const Kept& kept, std::int32_t record) { return kept.record < record; });
      table.rows.push_back({entry, found->numbers});
    }
    Free(by_record);
  }
}

void WalkOnThread(platform::FileSystem& fs, platform::File& file,
                  std::span<const BaselineInfo> baselines, const UsersByName& users,
                  PeriodWalk& walk) {
  platform::BlockEndingSignalsInThisThread();
  try {
    Walk(fs, file, baselines, users, walk);
  } catch (const std::bad_alloc&) {
    walk.out_of_memory = true;
  }
}

}  // namespace

PeriodPass RankPeriods(platform::FileSystem& fs, platform::File* history_file,
                       std::span<const BaselineInfo> baselines, const UsersByName& users,
                       std::span<const PeriodRequest> periods) {
  PeriodPass pass;
  std::vector<PeriodWalk> walks(periods.size());
  for (std::size_t p = 0; p < periods.size(); ++p) walks[p].request = &periods[p];
  {
    JoinedThreads running;
    running.threads.reserve(walks.size());
    std::size_t on_threads = 1;
    for (; on_threads < walks.size(); ++on_threads) {
      try {
        running.threads.emplace_back(WalkOnThread, std::ref(fs), std::ref(*history_file), baselines,
                                     std::cref(users), std::ref(walks[on_threads]));
      } catch (const std::system_error&) {
        break;
      }
    }
    // The first here, and those no thread took.
    for (std::size_t p = 0; p < walks.size(); p = p == 0 ? on_threads : p + 1) {
      Walk(fs, *history_file, baselines, users, walks[p]);
    }
  }
  // The periods' stops as one walk through them all would find them: a
  // failed read or a changed baseline, then the first record whose amount
  // is not a number, then a total that overflows.
  std::int64_t not_a_number = -1;
  for (const PeriodWalk& walk : walks) {
    if (walk.out_of_memory) throw std::bad_alloc();
    if (walk.status.failed()) {
      pass.read = walk.status.read;
      pass.fault = walk.status.fault;
      return pass;
    }
    if (walk.not_a_number >= 0 && (not_a_number < 0 || walk.not_a_number < not_a_number)) {
      not_a_number = walk.not_a_number;
    }
  }
  if (not_a_number >= 0) {
    pass.stop = scan::ScanStop{scan::kFloatInvalid, scan::StopCause::kKeyCompare,
                               platform::Operation::kNone, not_a_number};
    return pass;
  }
  for (const PeriodWalk& walk : walks) {
    if (walk.overflow.number != 0 &&
        (pass.stop.number == 0 || walk.overflow.record < pass.stop.record)) {
      pass.stop = walk.overflow;
    }
  }
  if (pass.stop.number != 0) return pass;
  for (PeriodWalk& walk : walks) pass.periods.push_back(std::move(walk.ranking));
  return pass;
}

}  // namespace history
