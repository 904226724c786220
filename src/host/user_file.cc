#include "host/user_file.h"

#include <cstring>

namespace host {

platform::Status OpenUserFile(const std::string& path, UserFile& users) {
  platform::Status status = platform::OpenForReading(path, users.file);
  if (!status.ok()) return status;
  status = platform::FileIdentity(users.file, &users.id);
  if (!status.ok()) return status;
  users.buffer_size = kReadAheadRecords * kUserRecordSize;
  users.buffer.reset(new unsigned char[users.buffer_size]);
  users.buffer_begin = users.buffer_end = 0;
  users.position = 0;
  users.known_size = 0;
  return status;
}

void ResumeUserFileAt(UserFile& users, std::int32_t record_number, std::int64_t known_size) {
  users.buffer_begin = users.buffer_end = 0;
  users.position =
      static_cast<std::int64_t>(record_number) * static_cast<std::int64_t>(kUserRecordSize);
  users.known_size = known_size;
}

std::optional<UserRecordBytes> ReadNextUserRecordFromFile(UserFile& users, UserRecord& scratch,
                                                          platform::Status* status) {
  *status = platform::Status{};
  if (users.buffer_begin >= users.buffer_end) {
    if (users.position >= users.known_size) {
      *status = platform::FileSize(users.file, &users.known_size);
      if (!status->ok() || users.position >= users.known_size) return std::nullopt;
    }
    // Up to the known size only; bytes missing below it make a short read.
    std::int64_t left = users.known_size - users.position;
    std::size_t want = left < static_cast<std::int64_t>(users.buffer_size)
                           ? static_cast<std::size_t>(left)
                           : users.buffer_size;
    std::size_t got = 0;
    *status = platform::ReadAt(users.file, users.buffer.get(), want, users.position, &got);
    if (!status->ok()) return std::nullopt;
    users.buffer_begin = 0;
    users.buffer_end = got;
    if (got >= kUserRecordSize) return ReadNextUserRecord(users, scratch, status);
  }
  // The start of the record is at the end of the buffer; the rest is read
  // straight from the file.
  std::size_t have = users.buffer_end - users.buffer_begin;
  std::memcpy(scratch.bytes.data(), users.buffer.get() + users.buffer_begin, have);
  users.buffer_begin = users.buffer_end = 0;
  *status = platform::ReadExactlyAt(users.file, scratch.bytes.data() + have, kUserRecordSize - have,
                                    users.position + static_cast<std::int64_t>(have));
  if (!status->ok()) return std::nullopt;
  users.position += static_cast<std::int64_t>(kUserRecordSize);
  return UserRecordBytes(scratch.bytes);
}

platform::Status ReadUserRecordAt(UserFile& users, std::int32_t record_number, UserRecord& into) {
  return platform::ReadExactlyAt(
      users.file, into.bytes.data(), kUserRecordSize,
      static_cast<std::int64_t>(record_number) * static_cast<std::int64_t>(kUserRecordSize));
}

platform::Status ReadUserRecordsAt(UserFile& users, std::int32_t first_record, std::size_t count,
                                   unsigned char* into) {
  return platform::ReadExactlyAt(
      users.file, into, count * kUserRecordSize,
      static_cast<std::int64_t>(first_record) * static_cast<std::int64_t>(kUserRecordSize));
}

platform::Status CloseUserFile(UserFile& users) { return platform::CloseFile(users.file); }

}  // namespace host
