#ifndef MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
#define MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_

#include <span>

#include "host/run_state.h"
#include "host/user_file.h"
#include "platform/files.h"
#include "platform/status.h"
#include "ranking/ranked_list.h"

namespace bulletin {

// How writing the bulletin ended.
struct BulletinResult {
  platform::Status status;     // ok: the new bulletin is in place
  bool reading_users = false;  // the failure was reading a row back from users.dat
};

// Writes the bulletin named by options.OutputName: the header, one row per
// ranked user up to the table size (each record read back by number) and
// the footer with the totals. What the name leads to, and how it is
// written, is platform::DecideBulletinTarget's decision; `host_files`
// (config.NODE and users.dat) are never written. The bulletin is complete
// in memory before it is written; an earlier one is replaced only then, and
// a failure before leaves it as it was. The list is empty afterwards.
BulletinResult WriteBulletin(const host::RunOptions& options, const host::RunTotals& totals,
                             host::UserFile& users, ranking::RankedList& list,
                             std::span<const platform::FileId> host_files);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
