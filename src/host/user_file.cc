#include "host/user_file.h"

#include <cstring>

#include "platform/error_numbers.h"
#include "platform/run_stop.h"

namespace host {

using platform::Operation;
using platform::Subsystem;

namespace {

constexpr std::size_t kReadAheadRecords = 256;

}  // namespace

bool OpenUserFile(const std::string& path, UserFile& users) {
  if (platform::OpenForReading(path, users.file) != 0) return false;
  users.buffer.assign(kReadAheadRecords * kUserRecordSize, 0);
  users.buffer_begin = users.buffer_end = 0;
  users.position = 0;
  return true;
}

bool UserFileAtEnd(UserFile& users) {
  if (users.buffer_begin < users.buffer_end) return false;
  std::size_t got = 0;
  platform::CheckIo(platform::ReadFully(users.file, users.buffer.data(), users.buffer.size(), &got),
                    Subsystem::kUserFile, Operation::kRead);
  users.buffer_begin = 0;
  users.buffer_end = got;
  return got == 0;
}

std::int32_t UserFilePosition(const UserFile& users) {
  return static_cast<std::int32_t>(users.position / static_cast<std::int64_t>(kUserRecordSize));
}

void ReadUserRecord(UserFile& users, UserRecord& record) {
  std::size_t have = users.buffer_end - users.buffer_begin;
  if (have > kUserRecordSize) have = kUserRecordSize;
  std::memcpy(record.bytes.data(), users.buffer.data() + users.buffer_begin, have);
  users.buffer_begin += have;
  if (have < kUserRecordSize) {
    std::size_t got = 0;
    platform::CheckIo(
        platform::ReadFully(users.file, record.bytes.data() + have, kUserRecordSize - have, &got),
        Subsystem::kUserFile, Operation::kRead);
    if (have + got < kUserRecordSize) {
      platform::Stop(platform::kShortRead, Subsystem::kUserFile, Operation::kRead);
    }
  }
  users.position += static_cast<std::int64_t>(kUserRecordSize);
}

void SeekUserRecord(UserFile& users, std::int32_t record_number) {
  std::int64_t offset = static_cast<std::int64_t>(record_number) * kUserRecordSize;
  platform::CheckIo(platform::SeekTo(users.file, offset), Subsystem::kUserFile, Operation::kSeek);
  users.buffer_begin = users.buffer_end = 0;
  users.position = offset;
}

void CloseUserFile(UserFile& users) {
  platform::CheckIo(platform::CloseFile(users.file), Subsystem::kUserFile, Operation::kClose);
}

}  // namespace host
