#ifndef MOLTNRAY_HISTORY_HISTORY_UPDATE_H_
#define MOLTNRAY_HISTORY_HISTORY_UPDATE_H_

#include <cstdint>
#include <span>
#include <string>

#include "history/history_file.h"
#include "history/period_pass.h"
#include "host/rank_mode.h"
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

// The start of the name of the history's temporaries (the file written
// whole before it is renamed over the history), six random letters or
// digits after it: "." and the history's own name (at most its first 200
// bytes, so that the whole stays within a file system's 255) and
// ".moltnray-", as ".MOLTNRAY.HST.moltnray-" for `path` ".../MOLTNRAY.HST",
// the name its decision found. Made beside the history, such a name is no
// other file's temporary.
std::string HistoryTemporaryPrefix(const std::string& path);

// Under the history's lock, before it is read: removes each file beside
// the history at `path` that is proven a temporary of it that a run ended
// by SIGKILL or a power cut left behind (the lock keeps every other run's
// temporaries of it from being there now): its name the prefix above and
// six letters or digits, a regular file holding the history's mark at its
// start. Any other file, a bulletin's ".moltnray-XXXXXX", a link or a file
// of that name without the mark, is left as it is. Removing is done where
// it can be: a failure leaves that file, and the run goes on.
void RemoveLeftoverTemporaries(const std::string& path);

// Each of `baselines` of the history `old_file` read whole, its checksum
// and order checked: a fault is `*fault`. A run that replaces the history
// reads so, before any file changes, every baseline of the old one that
// its period lists did not read, those it drops too: the new history then
// never follows a damaged one without a word.
platform::Status CheckBaselines(platform::File& old_file, std::span<const BaselineInfo> baselines,
                                Fault* fault);

// The baselines after the run, in the directory's order: of each kind in
// `taken`, the one taken now (`by_name`: the users as the read pass found them) as
// its current one and the old current one as its previous one; every other
// baseline of `old_header` as it was; `week_start` as the week start it
// records. `old_file` is the history as it was (none: a new history). Each
// baseline copied is checked again as it is read: one that changed
// meanwhile is `*fault`, and nothing is replaced.
platform::Status ReplaceHistory(const platform::BulletinTarget& target, platform::File* old_file,
                                const HistoryHeader& old_header,
                                std::span<const TakenBaseline> taken, const UsersByName& by_name,
                                std::uint32_t week_start, Fault* fault);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_HISTORY_UPDATE_H_
