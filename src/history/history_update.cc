/*
 * Works out which baselines a history holds after a run and writes them. PlanNewHistory only
 * decides; the caller then gives each baseline marked `written` a file name and a target, and
 * ReplaceHistory carries the plan out. It puts the new baseline files in place first, then the
 * history that names them, and removes old files last, so the history in place does not lose a
 * file it names. Entries pass through in chunks, and ReadThrough serves for checking, summing and
 * copying alike.
 */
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

// Null means that this run takes no baseline of `kind`.
const TakenBaseline* Taken(std::span<const TakenBaseline> taken, host::PeriodKind kind) {
  for (const TakenBaseline& baseline : taken) {
    if (baseline.kind == kind) return &baseline;
  }
  return nullptr;
}

std::span<const BaselineEntry> NowEntries(const UsersByName& users, std::size_t first) {
  // The last chunk is shorter: of 20000 users, the one from 16384 has 3616. `first` must not be
  // past the end.
  const std::size_t end = std::min(users.now.size(), first + kChunkEntries);
  return std::span(users.now).subspan(first, end - first);
}

std::uint64_t ChecksumOfNow(const UsersByName& users) {
  std::uint64_t sum = 0;
  std::string bytes;
  for (std::size_t first = 0; first < users.now.size(); first += kChunkEntries) {
    bytes.clear();
    EncodeEntries(NowEntries(users, first), &bytes);
    // The sum depends on position, so each chunk is given the number of eight-byte words before
    // it; the chunks then add up to the sum of the whole. No users gives 0.
    sum += PositionSum(bytes, first * (kEntrySize / 8));
  }
  return sum;
}

// Must encode the same entries in the same order as ChecksumOfNow, whose result is already in the
// file's header by now.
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
// they are read (none: only checked) and their position sum added to
// `*sum` (none: not wanted).
platform::Status ReadThrough(platform::FileSystem& fs, NewHistory* out, platform::File& old_file,
                             const BaselineInfo& info, Fault* fault, std::uint64_t* sum = nullptr) {
  BaselineReader reader = StartBaseline(info);
  std::vector<BaselineEntry> entries(kChunkEntries);
  for (;;) {
    std::size_t got = 0;
    platform::Status status = ReadBaselineRange(fs, old_file, reader, entries, &got, fault);
    // The one way out besides a failed write. An ok status can come with a fault, so callers look
    // at both.
    if (!status.ok() || *fault != Fault::kNone || got == 0) return status;
    // The entries' bytes as read, checked as they were decoded.
    const std::string_view bytes(reinterpret_cast<const char*>(reader.bytes.data()),
                                 got * kEntrySize);
    // `reader.read` already counts this range: after a second full one it is 32768, and less 16384
    // that gives the range's first entry.
    if (sum != nullptr) *sum += PositionSum(bytes, (reader.read - got) * (kEntrySize / 8));
    if (out == nullptr) continue;
    // These bytes go out before the checksum at the baseline's end is checked, so `out` must not
    // be put in place until this function has returned without a fault.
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

HistoryPlan PlanNewHistory(bool found, const HistoryHeader& old_header,
                           std::span<const TakenBaseline> taken, std::uint64_t users,
                           std::uint32_t week_start, std::span<const BaselineInfo> dropped,
                           const std::string& history_path) {
  HistoryPlan plan;
  std::vector<KeptBaseline> baselines;
  // The order of the kinds here becomes the order of the directory.
  for (host::PeriodKind kind : host::kEveryPeriodKind) {
    KindRun run = KindIn(old_header, kind);
    BaselineInfo info;
    if (const TakenBaseline* now = Taken(taken, kind)) {
      run.takes = true;
      info.kind = kind;
      info.taken_at = now->taken_at;
      info.users = users;
    }
    AppendKept(old_header, kind, BaselinesAfter(run), info, &baselines);
  }
  // True where the old baselines already have files of their own. Those are kept as they are;
  // otherwise each kept baseline is written to a new file.
  const bool layout = found && old_header.version == kLayoutVersion;
  for (const KeptBaseline& kept : baselines) {
    NewBaseline baseline;
    baseline.info = kept.info;
    baseline.old = kept.old;
    baseline.written = kept.old == nullptr || !layout;
    // Emptied so that no old name passes for the new file's; the caller fills it in before
    // ReplaceHistory.
    if (baseline.written) baseline.info.file.clear();
    plan.baselines.push_back(std::move(baseline));
  }
  if (layout) {
    for (const BaselineInfo& old : old_header.baselines) {
      // Compared by address: `old` points into `old_header.baselines`, so that header must stay
      // alive and unchanged until ReplaceHistory has read through those pointers.
      const bool kept = std::any_of(baselines.begin(), baselines.end(),
                                    [&](const KeptBaseline& b) { return b.old == &old; });
      if (!kept) plan.removed.push_back(old);
    }
    plan.removed.insert(plan.removed.end(), dropped.begin(), dropped.end());
  }
  plan.header.week_start = week_start;
  // Carried over, because the baseline files that stay hold this identity in their headers.
  plan.header.identity = old_header.identity;
  if (!found) {
    // Told from any other history's: its name and the moment it began.
    Checksum made;
    std::string name = history_path;
    // Padded with zeros to whole eight-byte words: the 12 bytes of "MOLTNRAY.HST" become 16.
    name.resize((name.size() + 7) / 8 * 8, '\0');
    AddBytes(made, name);
    plan.header.identity =
        made.value ^ static_cast<std::uint64_t>(taken.empty() ? 0 : taken[0].taken_at);
  }
  return plan;
}

namespace {

// The baseline files ReplaceHistory wrote, removed again unless the new
// history that names them is put in place: a failure leaves the old
// history and nothing beside it.
struct WrittenFiles {
  platform::FileSystem& fs;
  std::vector<BaselineInfo> files;
  bool kept = false;
  ~WrittenFiles() {
    // Runs on every early return of ReplaceHistory, so no error path there has to clean up for
    // itself.
    if (kept) return;
    for (const BaselineInfo& file : files) RemoveBaselineFile(fs, file);
  }
};

}  // namespace

platform::Status ReplaceHistory(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                platform::File* old_file, HistoryPlan& plan,
                                const UsersByName& by_name, Fault* fault) {
  *fault = Fault::kNone;
  WrittenFiles written_files{fs, {}};
  for (NewBaseline& baseline : plan.baselines) {
    if (!baseline.written) continue;
    BaselineInfo& info = baseline.info;
    // Its checksum first: it is in the file's header.
    info.checksum = 0;
    if (baseline.old == nullptr) {
      info.checksum = ChecksumOfNow(by_name);
    } else {
      // An old baseline is read twice, here for the sum that the header needs and below to copy
      // it, since the header is written before the entries.
      platform::Status read =
          ReadThrough(fs, nullptr, *old_file, *baseline.old, fault, &info.checksum);
      if (!read.ok() || *fault != Fault::kNone) return read;
    }
    NewHistory out;
    // `target` must be set for each baseline marked `written`; it is used here without a test.
    platform::Status written = BeginBaselineFile(
        fs, *baseline.target, target.path, EncodeBaselineHeader(info, plan.header.identity), out);
    if (written.ok()) {
      written = baseline.old == nullptr ? WriteNow(out, by_name)
                                        : ReadThrough(fs, &out, *old_file, *baseline.old, fault);
    }
    // Returns before PutInPlace, so a baseline that failed or changed during the copy never gets
    // its final name.
    if (!written.ok() || *fault != Fault::kNone) return written;
    if (platform::Status put = PutInPlace(out); !put.ok()) return put;
    BaselineInfo made = info;
    made.path = baseline.target->path;
    // The identity is looked up once the file has its final name; RemoveBaselineFile removes
    // nothing without it.
    fs.PathIdentity(made.path, &made.id);
    written_files.files.push_back(made);
  }
  // Filled only now, because the loop above has just set the checksums of the files it wrote.
  plan.header.baselines.clear();
  for (const NewBaseline& baseline : plan.baselines) {
    plan.header.baselines.push_back(baseline.info);
  }
  NewHistory out;
  if (platform::Status begun = BeginNewHistory(fs, target, plan.header, out); !begun.ok()) {
    return begun;
  }
  if (platform::Status replaced = ReplaceHistoryWith(out, old_file); !replaced.ok()) {
    return replaced;
  }
  // Set only after the rename: from here the new history names these files, and removing them
  // would break it.
  written_files.kept = true;
  // Last, since until the rename the old history still needed them. A file that cannot be removed
  // does not fail the run.
  for (const BaselineInfo& removed : plan.removed) RemoveBaselineFile(fs, removed);
  return platform::Status{};
}

}  // namespace history
