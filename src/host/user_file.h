#ifndef MOLTNRAY_HOST_USER_FILE_H_
#define MOLTNRAY_HOST_USER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/scripted_user_file.h"
#include "host/user_record.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"

namespace host {

// users.dat, opened read-only. The read pass reads it in blocks
// (user_blocks.h); the rows are read back by number. Every read names its
// offset.
struct UserFile {
  platform::File file;
  platform::FileId id;  // never to be written as the bulletin
  // When set, the bytes are read from it and `file` is not used: a users.dat
  // that changes at a chosen read.
  ScriptedUserFile* scripted = nullptr;
  // What `file` was opened through, which reads it (none: the system).
  platform::FileSystem* file_system = nullptr;
};

// Every read and size of users.dat goes through these two, as
// platform::ReadAt and platform::FileSize do, through the file system that
// opened it.
inline platform::Status ReadUserFileAt(UserFile& users, void* buffer, std::size_t size,
                                       std::int64_t offset, std::size_t* got) {
  if (users.scripted != nullptr) return ReadScriptedAt(*users.scripted, buffer, size, offset, got);
  if (users.file_system != nullptr) {
    return users.file_system->ReadAt(users.file, buffer, size, offset, got);
  }
  return platform::ReadAt(users.file, buffer, size, offset, got);
}

inline platform::Status UserFileSize(UserFile& users, std::int64_t* size) {
  if (users.scripted != nullptr) return ScriptedSize(*users.scripted, size);
  if (users.file_system != nullptr) return users.file_system->FileSize(users.file, size);
  return platform::FileSize(users.file, size);
}

// Any failure means the user file is not available.
platform::Status OpenUserFile(platform::FileSystem& fs, const std::string& path, UserFile& users);

// Reads record `record_number` again into `into`, apart from the read pass;
// fewer than 1000 bytes is kShortRead.
platform::Status ReadUserRecordAt(UserFile& users, std::int32_t record_number, UserRecord& into);

// Reads records [first_record, first_record + count) again into `into`
// (room for count records), in one read; fewer bytes is kShortRead.
platform::Status ReadUserRecordsAt(UserFile& users, std::int32_t first_record, std::size_t count,
                                   unsigned char* into);

platform::Status CloseUserFile(UserFile& users);

// The identity of the file at `path`, where the system tells it without
// reading the file; unknown otherwise.
platform::FileId UserFileIdentity(platform::FileSystem& fs, const std::string& path);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_FILE_H_
