#ifndef MOLTNRAY_HOST_SCRIPTED_USER_FILE_H_
#define MOLTNRAY_HOST_SCRIPTED_USER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/status.h"

// A users.dat made in memory that changes at chosen reads, as another node
// would change the real one while a run reads it: a run's mid-read faults
// made to happen at a known moment. A UserFile reads it in place of its
// file when one is given.
namespace host {

// One change, made just before the read numbered `at_read` (from 1; every
// read counts, the sizes asked do not).
struct UserFileChange {
  enum class Kind {
    kShrinkTo,  // the file is cut to `bytes` bytes
    kGrow,      // `records` (whole records) are added at its end
    kFailFrom,  // this read and every one after fail with `error_number`
  };
  Kind kind = Kind::kShrinkTo;
  int at_read = 1;
  std::int64_t bytes = 0;
  std::vector<unsigned char> records;
  int error_number = 0;
};

// The file's bytes and its changes to come, in the order of their reads.
// Reads from several threads at once are taken one at a time.
struct ScriptedUserFile {
  std::vector<unsigned char> bytes;
  std::vector<UserFileChange> changes;
  // What the reads found, for a test to look at.
  int reads = 0;
  int failing_error = 0;
  std::mutex mutex;
};

// As platform::ReadAt: up to `size` bytes from `offset`, fewer where the
// file ends.
platform::Status ReadScriptedAt(ScriptedUserFile& file, void* buffer, std::size_t size,
                                std::int64_t offset, std::size_t* got);

platform::Status ScriptedSize(ScriptedUserFile& file, std::int64_t* size);

}  // namespace host

#endif  // MOLTNRAY_HOST_SCRIPTED_USER_FILE_H_
