#ifndef MOLTNRAY_HOST_RANK_MODE_H_
#define MOLTNRAY_HOST_RANK_MODE_H_

namespace host {

// Which number of a user's record ranks a table: uploaded bytes,
// downloaded bytes, calls or messages.
enum class RankMode { kUploads, kDownloads, kCalls, kMessages };

}  // namespace host

#endif  // MOLTNRAY_HOST_RANK_MODE_H_
