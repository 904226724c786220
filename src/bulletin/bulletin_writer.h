#ifndef MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
#define MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_

#include "host/run_state.h"
#include "host/user_file.h"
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
// the footer with the totals. The earlier bulletin is replaced only once
// the new one is complete; a failure leaves it as it was. The list is empty
// afterwards.
BulletinResult WriteBulletin(const host::RunOptions& options, const host::RunTotals& totals,
                             host::UserFile& users, ranking::RankedList& list);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
