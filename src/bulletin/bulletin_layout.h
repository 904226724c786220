#ifndef MOLTNRAY_BULLETIN_BULLETIN_LAYOUT_H_
#define MOLTNRAY_BULLETIN_BULLETIN_LAYOUT_H_

#include <cstdint>
#include <string>

#include "host/run_state.h"
#include "host/user_record.h"

namespace bulletin {

// The bulletin's lines, each ended by CR LF. The "@X" colour codes are the
// host's and are written as they stand.
std::string HeaderLines(host::RankMode mode, std::uint16_t table_size);

// `record` is the user's record as read from users.dat.
std::string RowLine(host::RankMode mode, std::uint16_t row_number, host::UserRecordBytes record);

std::string FooterLines(const host::RunTotals& totals);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_LAYOUT_H_
