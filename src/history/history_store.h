#ifndef MOLTNRAY_HISTORY_HISTORY_STORE_H_
#define MOLTNRAY_HISTORY_HISTORY_STORE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "history/history_file.h"
#include "host/rank_mode.h"
#include "platform/files.h"
#include "platform/replacement.h"
#include "platform/status.h"
#include "platform/write_target.h"

// Where the history's bytes are kept, as the rest of the program meets
// them: a range of a baseline read, a baseline written, the history
// replaced. That is a small file of the history's name, the directory of
// its baselines, and a file of each baseline's own beside it, written once
// and never changed (history-file.md); each is put in place as a bulletin
// is (a new file in its directory, flushed, renamed, the directory
// flushed). Versions 1 and 2 kept every baseline in the history's file,
// and are read so. Every file call of the history is made here.
namespace history {

// Where a baseline file of the history at `history_path` (the name its
// decision found) is: beside it.
std::string BesideHistory(const std::string& history_path, const std::string& file);

// The name of a new baseline file of `kind`: the history's name up to its
// first '.', at most 8 characters ("MRH" where that is empty; any but a
// letter, a digit or '-' made '_'), '.', the
// kind's letter (D, W, M, Y; lower case where the history's name has lower
// case letters and no upper case ones) and two digits, as MOLTNRAY.W00 for
// MOLTNRAY.HST: a name of DOS's 8.3, and of Windows. The digits are the
// first, from 00, whose name no baseline of `header` and none of `taken`
// has, and no file in the directory has in any case. Empty when all 100
// are taken.
std::string NewBaselineName(platform::FileSystem& fs, const std::string& history_path,
                            host::PeriodKind kind, const HistoryHeader& header,
                            std::span<const std::string> taken);

// Finds and checks each baseline file a version 3 `header` names, its path
// in `path` already decided (the history's rule for links): it must be a
// regular file whose header is this history's baseline the directory
// tells of, of the size that makes (CheckBaselineHeader). Its identity is
// kept in `id`, which every later open must meet. The first fault is
// `*fault`, its baseline's index `*at` and the size it should have
// `*end`; a failure to read is the status.
platform::Status CheckBaselineFiles(platform::FileSystem& fs, HistoryHeader& header, Fault* fault,
                                    std::size_t* at, std::uint64_t* end);

// The next range of the baseline `reader` stands in, read from the
// history `file` (version 3: from its own file, opened at the first range,
// kForeignBaseline where it is no longer the file checked): as many entries as fit in `out` and are
// left; `*got` is 0 once all have been given. After the last one the checksum and the order are
// checked: a fault then (kChangedBaseline, kUnsortedBaseline) means the entries given are not to be
// trusted.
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

// Writes the next bytes of the new file.
platform::Status WriteBaseline(NewHistory& history, std::string_view entries);

// Begins a new baseline file of the name `target` was decided for, with
// `header` (EncodeBaselineHeader) at its start; its entries are then
// written with WriteBaseline and it is put in place with PutInPlace. Its
// temporary is named as the history's at `history_path` are.
platform::Status BeginBaselineFile(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                   const std::string& history_path, const std::string& header,
                                   NewHistory& file);

// Puts a new baseline file in place.
platform::Status PutInPlace(NewHistory& file);

// Removes the baseline file of `info` once the new history no longer names
// it, where it is still the file checked: a failure (on Windows, a file
// another program has open) leaves it, for the next run to remove.
void RemoveBaselineFile(platform::FileSystem& fs, const BaselineInfo& info);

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

// Under the history's lock, once its file was read (`header`): removes each
// file beside the history at `path` that a run stopped before its end left
// behind: named as NewBaselineName names them and not named by `header`,
// or named as the history's temporaries are, a regular file whose start is
// a baseline file's mark and `header`'s identity. Any other file is left
// as it is; so is one that cannot be removed.
void RemoveLeftoverBaselines(platform::FileSystem& fs, const std::string& path,
                             const HistoryHeader& header);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_HISTORY_STORE_H_
