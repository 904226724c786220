#ifndef MOLTNRAY_HISTORY_HISTORY_STORE_H_
#define MOLTNRAY_HISTORY_HISTORY_STORE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "history/history_file.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/replacement.h"
#include "platform/status.h"
#include "platform/write_target.h"

// Where the history's bytes are kept, as the rest of the program meets
// them: a range of a baseline read, a baseline written, the history
// replaced. Today that is one file (history-file.md) put in place as a
// bulletin is (a new file in its directory, flushed, renamed over the old
// one, the directory flushed); another layout is made here alone.
namespace history {

// The next range of the baseline `reader` stands in, read from the
// history `file`: as many entries as fit in `out` and are left; `*got` is
// 0 once all have been given. After the last one the checksum and the
// order are checked: a fault then (kChangedBaseline, kUnsortedBaseline)
// means the entries given are not to be trusted.
platform::Status ReadBaselineRange(platform::FileSystem& fs, platform::File& file,
                                   BaselineReader& reader, std::span<BaselineEntry> out,
                                   std::size_t* got, Fault* fault);

// A new history being written, not yet in place: a failure or its end
// before ReplaceHistoryWith leaves the old one as it was.
struct NewHistory {
  platform::ReplacementFile out;
  platform::FileSystem* file_system = nullptr;  // what `out` is written through
};

// Begins the new history of the name `target` was decided for, with
// `header` as its header and directory (EncodeHeader).
platform::Status BeginNewHistory(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                 const HistoryHeader& header, NewHistory& history);

// Writes the next entries of the baselines, in the directory's order,
// as EncodeEntries made them (or as a baseline's range was read).
platform::Status WriteBaseline(NewHistory& history, std::string_view entries);

// Puts the new history in place of the old one, `old_file` (none: there
// was none), which is closed first: Windows renames nothing over a file
// that is open.
platform::Status ReplaceHistoryWith(NewHistory& history, platform::File* old_file);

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
void RemoveLeftoverTemporaries(platform::FileSystem& fs, const std::string& path);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_HISTORY_STORE_H_
