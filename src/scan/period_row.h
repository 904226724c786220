#ifndef MOLTNRAY_SCAN_PERIOD_ROW_H_
#define MOLTNRAY_SCAN_PERIOD_ROW_H_

#include "host/user_record.h"
#include "ranking/rank_entry.h"

namespace scan {

// One row of a period list's table: the entry the ranking kept and what the
// user did in the period, the numbers the row shows.
struct PeriodRow {
  ranking::RankEntry entry;
  host::UserNumbers numbers;
};

}  // namespace scan

#endif  // MOLTNRAY_SCAN_PERIOD_ROW_H_
