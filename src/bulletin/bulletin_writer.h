#ifndef MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
#define MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_

#include <span>

#include "host/run_state.h"
#include "host/user_file.h"
#include "platform/status.h"
#include "ranking/rank_entry.h"

namespace bulletin {

// How writing the bulletin ended.
struct BulletinResult {
  platform::Status status;     // ok: the new bulletin is in place
  bool reading_users = false;  // the failure was reading a row back from users.dat
};

// Writes the bulletin named by options.OutputName: the header, one row per
// entry of `rows` (the table, first first; each record read back by number
// once the bulletin is open) and the footer with the totals. The earlier
// bulletin is replaced only once the new one is complete; a failure leaves
// it as it was. A large table is read back on up to `threads` threads.
BulletinResult WriteBulletin(const host::RunOptions& options, const host::RunTotals& totals,
                             host::UserFile& users, std::span<const ranking::RankEntry> rows,
                             int threads);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
