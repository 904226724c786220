#ifndef MOLTNRAY_HOST_USER_FILE_H_
#define MOLTNRAY_HOST_USER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/user_record.h"
#include "platform/file.h"

namespace host {

// users.dat, opened read-only. The read pass goes through a read-ahead
// buffer of whole records; reading back by number reads one record. Every
// read names its offset, so the position is only this count.
struct UserFile {
  platform::File file;
  std::vector<unsigned char> buffer;  // holds the bytes from `position` on
  std::size_t buffer_begin = 0;
  std::size_t buffer_end = 0;
  std::int64_t position = 0;  // in bytes
};

// False when the file cannot be opened (for any reason).
bool OpenUserFile(const std::string& path, UserFile& users);

// The number of whole records the file holds now.
std::size_t UserFileRecordCount(UserFile& users);

// Refills the read-ahead buffer; true when no byte is left.
bool RefillUserFile(UserFile& users);

// True when no byte is left after the current position.
inline bool UserFileAtEnd(UserFile& users) {
  return users.buffer_begin >= users.buffer_end && RefillUserFile(users);
}

// The number of the record at the current position.
std::int32_t UserFilePosition(const UserFile& users);

// The next record when the read-ahead buffer does not hold all of it.
const unsigned char* ReadUserRecordFromFile(UserFile& users, UserRecord& scratch);

// Reads the next whole record and returns its bytes: in the read-ahead
// buffer, or in `scratch`; valid until the next call. Fewer than 1000 bytes
// left stops the run with 100. Inline: the read pass calls it per record.
inline const unsigned char* ReadUserRecord(UserFile& users, UserRecord& scratch) {
  if (users.buffer_end - users.buffer_begin < kUserRecordSize) {
    return ReadUserRecordFromFile(users, scratch);
  }
  const unsigned char* record = users.buffer.data() + users.buffer_begin;
  users.buffer_begin += kUserRecordSize;
  users.position += static_cast<std::int64_t>(kUserRecordSize);
  return record;
}

void SeekUserRecord(UserFile& users, std::int32_t record_number);

void CloseUserFile(UserFile& users);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_FILE_H_
