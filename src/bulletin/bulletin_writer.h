#ifndef MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
#define MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_

#include "driver/run_state.h"
#include "host/user_file.h"
#include "ranking/ranked_list.h"

namespace bulletin {

// Writes the bulletin named by options.OutputName: the header, one row per
// ranked user up to the table size (each record read back by number) and
// the footer with the totals. The earlier bulletin is replaced only once
// the new one is complete; a stop leaves it as it was. The list is empty
// afterwards.
void WriteBulletin(const driver::RunOptions& options, const driver::RunTotals& totals,
                   host::UserFile& users, ranking::RankedList& list);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
