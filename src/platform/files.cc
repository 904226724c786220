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

Status WritePieces(File& file, std::span<const std::string_view> pieces) {
  constexpr std::size_t kGather = 64 * 1024;
  std::string gathered;
  gathered.reserve(kGather);
  for (std::string_view piece : pieces) {
    if (gathered.size() + piece.size() > kGather && !gathered.empty()) {
      if (Status status = WriteFully(file, gathered.data(), gathered.size()); !status.ok()) {
        return status;
      }
      gathered.clear();
    }
    if (piece.size() >= kGather) {
      if (Status status = WriteFully(file, piece.data(), piece.size()); !status.ok()) return status;
    } else {
      gathered += piece;
    }
  }
  return WriteFully(file, gathered.data(), gathered.size());
}

std::size_t PiecesSize(std::span<const std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  return size;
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
