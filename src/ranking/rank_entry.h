#ifndef MOLTNRAY_RANKING_RANK_ENTRY_H_
#define MOLTNRAY_RANKING_RANK_ENTRY_H_

#include <cstdint>

namespace ranking {

struct RankEntry {
  std::int32_t RecordNumber = 0;  // the user record's number, from 0
  double Key = 0.0;               // the number that ranks the table
};

}  // namespace ranking

#endif  // MOLTNRAY_RANKING_RANK_ENTRY_H_
