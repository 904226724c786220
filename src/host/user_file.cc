/*
 * Opens, rereads and closes users.dat. Record numbers become byte offsets here, and both record
 * reads go through ReadExactly, which turns a read that ends early into a failure, so a caller
 * that sees success has every byte it asked for.
 */
#include "host/user_file.h"

namespace host {

namespace {

// Exactly `size` bytes; fewer is kShortRead.
platform::Status ReadExactly(UserFile& users, void* into, std::size_t size, std::int64_t offset) {
  std::size_t got = 0;
  platform::Status status = ReadUserFileAt(users, into, size, offset, &got);
  // A failure of the read itself keeps its own error.
  if (status.ok() && got < size) {
    return platform::Failure(platform::kShortRead, platform::Operation::kRead);
  }
  return status;
}

}  // namespace

platform::Status OpenUserFile(platform::FileSystem& fs, const std::string& path, UserFile& users) {
  // Only the pointer is kept, so `fs` must outlive `users`: later reads and the close go through
  // it.
  users.file_system = &fs;
  return fs.OpenForReading(path, users.file, &users.id);
}

platform::Status ReadUserRecordAt(UserFile& users, std::int32_t record_number, UserRecord& into) {
  // Widened before multiplying: record 2147484 already starts at byte 2147484000, past the signed
  // 32-bit range.
  return ReadExactly(
      users, into.bytes.data(), kUserRecordSize,
      static_cast<std::int64_t>(record_number) * static_cast<std::int64_t>(kUserRecordSize));
}

platform::Status ReadUserRecordsAt(UserFile& users, std::int32_t first_record, std::size_t count,
                                   unsigned char* into) {
  return ReadExactly(
      users, into, count * kUserRecordSize,
      static_cast<std::int64_t>(first_record) * static_cast<std::int64_t>(kUserRecordSize));
}

platform::Status CloseUserFile(UserFile& users) {
  if (users.file_system != nullptr) return users.file_system->CloseFile(users.file);
  return platform::CloseFile(users.file);
}

platform::FileId UserFileIdentity(platform::FileSystem& fs, const std::string& path) {
  platform::FileId id;
  // A fresh FileId, whatever the failed call left in `id`.
  if (path.empty() || !fs.PathIdentity(path, &id).ok()) return platform::FileId{};
  return id;
}

}  // namespace host
