#ifndef MOLTNRAY_HISTORY_HISTORY_UPDATE_H_
#define MOLTNRAY_HISTORY_HISTORY_UPDATE_H_

#include <cstdint>
#include <span>
#include <string>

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
// and order checked: a fault is `*fault`. A run that replaces the history
// reads so, before any file changes, every baseline of the old one that
// its period lists did not read, those it drops too: the new history then
// never follows a damaged one without a word.
platform::Status CheckBaselines(platform::FileSystem& fs, platform::File& old_file,
                                std::span<const BaselineInfo> baselines, Fault* fault);

// The baselines after the run, in the directory's order: of each kind in
// `taken`, the one taken now (`by_name`: the users as the read pass found them) as
// its current one and the old current one as its previous one; every other
// baseline of `old_header` as it was; `week_start` as the week start it
// records. `old_file` is the history as it was (none: a new history). Each
// baseline copied is checked again as it is read: one that changed
// meanwhile is `*fault`, and nothing is replaced.
platform::Status ReplaceHistory(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                platform::File* old_file, const HistoryHeader& old_header,
                                std::span<const TakenBaseline> taken, const UsersByName& by_name,
                                std::uint32_t week_start, Fault* fault);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_HISTORY_UPDATE_H_
