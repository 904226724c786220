#ifndef MOLTNRAY_HOST_RUN_STATE_H_
#define MOLTNRAY_HOST_RUN_STATE_H_

#include <cstdint>
#include <string>

// What one run is asked to do and what its read pass found. The driver
// fills them; the bulletin and the read pass read them. They live here, at
// the level of the user file they describe, so that every subsystem above
// can include them.
namespace host {

// Which byte count of a user ranks the table.
enum class RankMode { kUploads, kDownloads, kCalls, kMessages };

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

}  // namespace host

#endif  // MOLTNRAY_HOST_RUN_STATE_H_
