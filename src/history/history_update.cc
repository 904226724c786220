#include "history/history_update.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_store.h"
#include "history/kept_baselines.h"

namespace history {

namespace {

// Entries encoded and written this many at a time.
constexpr std::size_t kChunkEntries = 16384;

const TakenBaseline* Taken(std::span<const TakenBaseline> taken, host::PeriodKind kind) {
  for (const TakenBaseline& baseline : taken) {
    if (baseline.kind == kind) return &baseline;
  }
  return nullptr;
}

std::span<const BaselineEntry> NowEntries(const UsersByName& users, std::size_t first) {
  const std::size_t end = std::min(users.now.size(), first + kChunkEntries);
  return std::span(users.now).subspan(first, end - first);
}

std::uint64_t ChecksumOfNow(const UsersByName& users) {
  Checksum checksum;
  std::string bytes;
  for (std::size_t first = 0; first < users.now.size(); first += kChunkEntries) {
    bytes.clear();
    EncodeEntries(NowEntries(users, first), &bytes);
    AddBytes(checksum, bytes);
  }
  return checksum.value;
}

platform::Status WriteNow(NewHistory& out, const UsersByName& users) {
  std::string bytes;
  for (std::size_t first = 0; first < users.now.size(); first += kChunkEntries) {
    bytes.clear();
    EncodeEntries(NowEntries(users, first), &bytes);
    if (platform::Status written = WriteBaseline(out, bytes); !written.ok()) return written;
  }
  return platform::Status{};
}

// The baseline read through and checked, its bytes appended to `out` as
// they are read (none: only checked).
platform::Status ReadThrough(platform::FileSystem& fs, NewHistory* out, platform::File& old_file,
                             const BaselineInfo& info, Fault* fault) {
  BaselineReader reader = StartBaseline(info);
  std::vector<BaselineEntry> entries(kChunkEntries);
  for (;;) {
    std::size_t got = 0;
    platform::Status status = ReadBaselineRange(fs, old_file, reader, entries, &got, fault);
    if (!status.ok() || *fault != Fault::kNone || got == 0) return status;
    if (out == nullptr) continue;
    // The entries' bytes as read, checked as they were decoded.
    const std::string_view bytes(reinterpret_cast<const char*>(reader.bytes.data()),
                                 got * kEntrySize);
    if (platform::Status written = WriteBaseline(*out, bytes); !written.ok()) return written;
  }
}

}  // namespace

platform::Status CheckBaselines(platform::FileSystem& fs, platform::File& old_file,
                                std::span<const BaselineInfo> baselines, Fault* fault) {
  *fault = Fault::kNone;
  for (const BaselineInfo& info : baselines) {
    platform::Status read = ReadThrough(fs, nullptr, old_file, info, fault);
    if (!read.ok() || *fault != Fault::kNone) return read;
  }
  return platform::Status{};
}

platform::Status ReplaceHistory(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                platform::File* old_file, const HistoryHeader& old_header,
                                std::span<const TakenBaseline> taken, const UsersByName& by_name,
                                std::uint32_t week_start, Fault* fault) {
  *fault = Fault::kNone;
  std::vector<KeptBaseline> baselines;
  for (host::PeriodKind kind : host::kEveryPeriodKind) {
    KindRun run = KindIn(old_header, kind);
    BaselineInfo info;
    if (const TakenBaseline* now = Taken(taken, kind)) {
      run.takes = true;
      info.kind = kind;
      info.taken_at = now->taken_at;
      info.users = by_name.now.size();
      info.checksum = ChecksumOfNow(by_name);
    }
    AppendKept(old_header, kind, BaselinesAfter(run), info, &baselines);
  }
  HistoryHeader header;
  for (const KeptBaseline& baseline : baselines) header.baselines.push_back(baseline.info);
  header.week_start = week_start;

  NewHistory out;
  if (platform::Status begun = BeginNewHistory(fs, target, header, out); !begun.ok()) return begun;
  for (const KeptBaseline& baseline : baselines) {
    platform::Status written = baseline.old == nullptr
                                   ? WriteNow(out, by_name)
                                   : ReadThrough(fs, &out, *old_file, *baseline.old, fault);
    if (!written.ok() || *fault != Fault::kNone) return written;
  }
  return ReplaceHistoryWith(out, old_file);
}

}  // namespace history
