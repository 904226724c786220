// The file operations that are the same on every system, built on the
// system's own in files_posix.cc or files_win32.cc.
#include "platform/files.h"

namespace platform {

Status ReadExactlyAt(File& file, void* buffer, std::size_t size, std::int64_t offset) {
  std::size_t got = 0;
  Status status = ReadAt(file, buffer, size, offset, &got);
  if (status.ok() && got < size) return Failure(kShortRead, Operation::kRead);
  return status;
}

Status ReadWholeFile(const std::string& path, std::string* bytes) {
  File file;
  Status status = OpenForReading(path, file);
  if (!status.ok()) return status;
  bytes->clear();
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    std::size_t have = bytes->size();
    bytes->resize(have + kChunk);
    std::size_t got = 0;
    status = ReadAt(file, bytes->data() + have, kChunk, static_cast<std::int64_t>(have), &got);
    bytes->resize(have + got);
    if (!status.ok()) return status;
    if (got < kChunk) break;
  }
  return CloseFile(file);
}

}  // namespace platform
