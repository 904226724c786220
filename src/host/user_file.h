#ifndef MOLTNRAY_HOST_USER_FILE_H_
#define MOLTNRAY_HOST_USER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/user_record.h"
#include "platform/files.h"
#include "platform/status.h"

namespace host {

// Whole records, 128 KB: few system calls, and the chunk still sits in the
// processor's cache while its records are read (64 KB and 512 KB measured
// slower). A read error drops the records of its unit.
inline constexpr std::size_t kReadAheadRecords = 128;

// users.dat, opened read-only. The read pass goes through a read-ahead
// buffer of whole records; reading back by number reads one record. Every
// read names its offset, so the position is only a count.
//
// The file ends where its size says, as in the DOS run-time library: the
// position against the size, asked again whenever the position reaches the
// size last known. A read that returns nothing does not end it, so a device
// or a FIFO (size 0) holds no record and a file that grows is read on.
struct UserFile {
  platform::File file;
  // Holds the bytes from `position` on. Not cleared when made: a small
  // file's run touches only the pages it reads into.
  std::unique_ptr<unsigned char[]> buffer;
  std::size_t buffer_size = 0;
  std::size_t buffer_begin = 0;
  std::size_t buffer_end = 0;
  std::int64_t position = 0;    // in bytes
  std::int64_t known_size = 0;  // the size last asked; asked first at the first read
  platform::FileId id;          // never to be written as the bulletin
};

// Any failure means the user file is not available.
platform::Status OpenUserFile(const std::string& path, UserFile& users);

// The number of the record that the read pass reads next.
inline std::int32_t UserFilePosition(const UserFile& users) {
  return static_cast<std::int32_t>(users.position / static_cast<std::int64_t>(kUserRecordSize));
}

// The read pass goes on at record `record_number`, as if it had read every
// record before it with the file's size last known as `known_size`: the
// parallel scan hands the rest of the file over to it this way.
void ResumeUserFileAt(UserFile& users, std::int32_t record_number, std::int64_t known_size);

// ReadNextUserRecord when the read-ahead buffer does not hold a whole record.
std::optional<UserRecordBytes> ReadNextUserRecordFromFile(UserFile& users, UserRecord& scratch,
                                                          platform::Status* status);

// The read pass: the next record's bytes, in the read-ahead buffer or in
// `scratch`, valid until the next read. Nothing at the end of the file, or
// on a failure, which `*status` tells: kShortRead when fewer than 1000 bytes
// were left (or the file shrank under the read). Inline: the read pass
// calls it for every record.
inline std::optional<UserRecordBytes> ReadNextUserRecord(UserFile& users, UserRecord& scratch,
                                                         platform::Status* status) {
  if (users.buffer_end - users.buffer_begin < kUserRecordSize) {
    return ReadNextUserRecordFromFile(users, scratch, status);
  }
  UserRecordBytes record(users.buffer.get() + users.buffer_begin, kUserRecordSize);
  users.buffer_begin += kUserRecordSize;
  users.position += static_cast<std::int64_t>(kUserRecordSize);
  return record;
}

// Reads record `record_number` again into `into`, apart from the read pass;
// fewer than 1000 bytes is kShortRead.
platform::Status ReadUserRecordAt(UserFile& users, std::int32_t record_number, UserRecord& into);

// Reads records [first_record, first_record + count) again into `into`
// (room for count records), in one read; fewer bytes is kShortRead.
platform::Status ReadUserRecordsAt(UserFile& users, std::int32_t first_record, std::size_t count,
                                   unsigned char* into);

platform::Status CloseUserFile(UserFile& users);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_FILE_H_
