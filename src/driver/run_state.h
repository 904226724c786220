/*
 * Holds plain values without behaviour: what one run was asked for, and sums over user records,
 * kept as doubles that start at zero.
 */
#ifndef MOLTNRAY_DRIVER_RUN_STATE_H_
#define MOLTNRAY_DRIVER_RUN_STATE_H_

#include <cstdint>
#include <string>

namespace driver {

enum class RankMode { kUploads, kDownloads };

struct RunOptions {
  std::string Node;
  std::uint16_t TableSize = 0;
  RankMode Mode = RankMode::kUploads;
  std::string OutputName;
};

// Sums over every user record.
struct RunTotals {
  double UploadBytes = 0.0;
  double DownloadBytes = 0.0;
  double Calls = 0.0;
  double Messages = 0.0;
};

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_STATE_H_
