#include "host/user_file.h"

#include <cstring>

#include "platform/error_numbers.h"
#include "platform/run_stop.h"

namespace host {

using platform::Operation;
using platform::Subsystem;

namespace {

// Whole records, 64 KB: few system calls, and the chunk still sits in the
// processor's cache while its records are read (larger ones measured slower).
constexpr std::size_t kReadAheadRecords = 64;

void ReadAt(UserFile& users, unsigned char* into, std::size_t size, std::int64_t offset,
            std::size_t* got) {
  platform::CheckIo(platform::ReadFullyAt(users.file, into, size, offset, got),
                    Subsystem::kUserFile, Operation::kRead);
}

}  // namespace

bool OpenUserFile(const std::string& path, UserFile& users) {
  if (platform::OpenForReading(path, users.file) != 0) return false;
  users.buffer.assign(kReadAheadRecords * kUserRecordSize, 0);
  users.buffer_begin = users.buffer_end = 0;
  users.position = 0;
  return true;
}

std::size_t UserFileRecordCount(UserFile& users) {
  std::int64_t size = 0;
  platform::CheckIo(platform::FileSize(users.file, &size), Subsystem::kUserFile,
                    Operation::kStatus);
  return static_cast<std::size_t>(size) / kUserRecordSize;
}

bool RefillUserFile(UserFile& users) {
  std::size_t got = 0;
  ReadAt(users, users.buffer.data(), users.buffer.size(), users.position, &got);
  users.buffer_begin = 0;
  users.buffer_end = got;
  return got == 0;
}

std::int32_t UserFilePosition(const UserFile& users) {
  return static_cast<std::int32_t>(users.position / static_cast<std::int64_t>(kUserRecordSize));
}

const unsigned char* ReadUserRecordFromFile(UserFile& users, UserRecord& scratch) {
  // The start of the record, if any, is at the end of the buffer.
  std::size_t have = users.buffer_end - users.buffer_begin;
  std::memcpy(scratch.bytes.data(), users.buffer.data() + users.buffer_begin, have);
  users.buffer_begin = users.buffer_end = 0;
  std::size_t got = 0;
  ReadAt(users, scratch.bytes.data() + have, kUserRecordSize - have,
         users.position + static_cast<std::int64_t>(have), &got);
  if (have + got < kUserRecordSize) {
    platform::Stop(platform::kShortRead, Subsystem::kUserFile, Operation::kRead);
  }
  users.position += static_cast<std::int64_t>(kUserRecordSize);
  return scratch.bytes.data();
}

void SeekUserRecord(UserFile& users, std::int32_t record_number) {
  users.buffer_begin = users.buffer_end = 0;
  users.position = static_cast<std::int64_t>(record_number) * kUserRecordSize;
}

void CloseUserFile(UserFile& users) {
  platform::CheckIo(platform::CloseFile(users.file), Subsystem::kUserFile, Operation::kClose);
}

}  // namespace host
