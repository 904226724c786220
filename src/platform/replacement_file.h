#ifndef MOLTNRAY_PLATFORM_REPLACEMENT_FILE_H_
#define MOLTNRAY_PLATFORM_REPLACEMENT_FILE_H_

#include <string>

#include "platform/file.h"
#include "platform/run_stop.h"

namespace platform {

// A file written under a temporary name beside its target and moved over
// it only when complete, so readers see either the old file or the whole
// new one. A target that exists and is not a regular file (a device, a
// FIFO) is written in place instead.
struct ReplacementFile {
  File file;
  std::string target;
  std::string temp_path;  // empty when writing in place or once committed

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // removes an uncommitted temporary file
};

// Opens the file that will replace `path`. A new file gets 0666 less the
// umask; a replaced one keeps its permission bits. Returns 0 or the error
// code, with `*failed` set to the operation that failed.
int BeginReplacement(const std::string& path, ReplacementFile& out, Operation* failed);

// Flushes the data to disk, closes the file and puts it in place.
int CommitReplacement(ReplacementFile& out, Operation* failed);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_REPLACEMENT_FILE_H_
