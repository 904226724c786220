// The file operations that are the same on every system, built on the
// system's own in files_posix.cc or files_win32.cc.
#include "platform/files.h"

#include <algorithm>

namespace platform {

// Two default identities compare equal, so an unknown `id` is turned away before the search.
bool IsOneOf(const FileId& id, std::span<const FileId> files) {
  return id.known && std::find(files.begin(), files.end(), id) != files.end();
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A-Z is folded, whatever the locale; bytes above 127 must match exactly.
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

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
    // What is gathered goes out before a piece that would not fit: with 60 KiB waiting, a 10 KiB
    // piece has the 60 written first and then starts the next gathering.
    if (gathered.size() + piece.size() > kGather && !gathered.empty()) {
      if (Status status = WriteFully(file, gathered.data(), gathered.size()); !status.ok()) {
        return status;
      }
      gathered.clear();
    }
    // Such a piece is written from where it lies; anything gathered before it has just gone out,
    // so the order holds.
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

Status ReadFileUpTo(const std::string& path, std::size_t most, std::string* bytes, FileId* id) {
  File file;
  Status status = OpenToReadToEnd(path, file);
  if (!status.ok()) return status;
  // A file whose identity cannot be told is still read.
  if (id != nullptr && !FileIdentity(file, id).ok()) *id = FileId{};
  bytes->clear();
  constexpr std::size_t kChunk = 64 * 1024;
  while (bytes->size() < most) {
    std::size_t have = bytes->size();
    // A `most` of 100000 is asked for as 65536 and then 34464 bytes.
    std::size_t want = std::min(kChunk, most - have);
    bytes->resize(have + want);
    std::size_t got = 0;
    status = ReadAt(file, bytes->data() + have, want, static_cast<std::int64_t>(have), &got);
    // Cut back to what came, on a failure too, so that no filler bytes stay behind.
    bytes->resize(have + got);
    if (!status.ok()) return status;
    if (got < want) break;
  }
  return CloseFile(file);
}

}  // namespace platform
