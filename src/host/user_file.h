#ifndef MOLTNRAY_HOST_USER_FILE_H_
#define MOLTNRAY_HOST_USER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/user_record.h"
#include "platform/files.h"
#include "platform/status.h"

namespace host {

// users.dat, opened read-only. The read pass reads it in blocks
// (user_blocks.h); the rows are read back by number. Every read names its
// offset.
struct UserFile {
  platform::File file;
  platform::FileId id;  // never to be written as the bulletin
};

// Any failure means the user file is not available.
platform::Status OpenUserFile(const std::string& path, UserFile& users);

// Reads record `record_number` again into `into`, apart from the read pass;
// fewer than 1000 bytes is kShortRead.
platform::Status ReadUserRecordAt(UserFile& users, std::int32_t record_number, UserRecord& into);

// Reads records [first_record, first_record + count) again into `into`
// (room for count records), in one read; fewer bytes is kShortRead.
platform::Status ReadUserRecordsAt(UserFile& users, std::int32_t first_record, std::size_t count,
                                   unsigned char* into);

platform::Status CloseUserFile(UserFile& users);

// The identity of the file at `path`, opened read-only for a moment and
// closed again; unknown when it cannot be opened.
platform::FileId UserFileIdentity(const std::string& path);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_FILE_H_
