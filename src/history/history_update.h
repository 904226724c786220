#ifndef MOLTNRAY_HISTORY_HISTORY_UPDATE_H_
#define MOLTNRAY_HISTORY_HISTORY_UPDATE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/history_file.h"
#include "history/period_pass.h"
#include "host/rank_mode.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/write_target.h"
#include "scan/read_pass.h"

// The history a run leaves: written whole and put in place as a bulletin
// is (a new file in its directory, flushed, renamed over the old one, the
// directory flushed), streamed, never held whole in memory.
namespace history {

// A period kind of which this run takes a new baseline.
struct TakenBaseline {
  host::PeriodKind kind = host::PeriodKind::kWeek;
  std::int64_t taken_at = 0;
};

// Each of `baselines` of the history `old_file` read whole, its checksum
// and order checked: a fault is `*fault`. A run that replaces a history of
// version 1 or 2 reads so, before any file changes, every baseline of the
// old one that its period lists did not read, those it drops too: the new
// history then never follows a damaged one without a word.
platform::Status CheckBaselines(platform::FileSystem& fs, platform::File& old_file,
                                std::span<const BaselineInfo> baselines, Fault* fault);

// One baseline of the history after the run.
struct NewBaseline {
  BaselineInfo info;                  // as the new directory tells it
  const BaselineInfo* old = nullptr;  // the old one it is (none: the one taken now)
  // A file this run writes: the one taken now, or one of a history of
  // version 1 or 2, whose baselines each get a file. Its name (info.file)
  // and where it goes are the caller's to decide.
  bool written = false;
  std::optional<platform::BulletinTarget> target;
};

// The history after the run, as it is to be written.
struct HistoryPlan {
  HistoryHeader header;                // the new directory (its baselines' info, once named)
  std::vector<NewBaseline> baselines;  // in the directory's order
  std::vector<BaselineInfo> removed;   // old baseline files it no longer names
};

// The baselines after the run, in the directory's order: of each kind in
// `taken`, the one taken now (of `users` users) as its current one and the
// old current one as its previous one; every other baseline of
// `old_header` as it was; `week_start` as the week start it records. The
// old history's baseline files no longer kept, and those of `dropped`, are
// to be removed. A new history (`found` false) is given an identity made
// from `history_path` and the time of its first baseline.
HistoryPlan PlanNewHistory(bool found, const HistoryHeader& old_header,
                           std::span<const TakenBaseline> taken, std::uint64_t users,
                           std::uint32_t week_start, std::span<const BaselineInfo> dropped,
                           const std::string& history_path);

// Writes the history `plan` tells: each baseline file it writes (those
// taken now from `by_name`: the users as the read pass found them; those
// of a version 1 or 2 history from `old_file`, checked again as they are
// read: one that changed meanwhile is `*fault`, and nothing is replaced),
// then the history's file `target` was decided for in place of the old
// one, then the old baseline files no longer named are removed.
platform::Status ReplaceHistory(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                platform::File* old_file, HistoryPlan& plan,
                                const UsersByName& by_name, Fault* fault);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_HISTORY_UPDATE_H_
