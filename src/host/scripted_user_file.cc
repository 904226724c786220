/*
 * Plays a user file held in memory that changes while it is being read. Each read is counted, then
 * the changes due at that count are applied, then the bytes are copied; the mutex keeps these
 * steps together when threads share the file.
 */
#include "host/scripted_user_file.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

void MakeChangesDue(ScriptedUserFile& file) {
  for (const UserFileChange& change : file.changes) {
    if (change.at_read != file.reads) continue;
    switch (change.kind) {
      case UserFileChange::Kind::kShrinkTo:
        // Clamped both ways: a negative size empties the file, and a size above the present one
        // leaves it as it is.
        file.bytes.resize(std::min(
            file.bytes.size(), static_cast<std::size_t>(std::max<std::int64_t>(change.bytes, 0))));
        break;
      case UserFileChange::Kind::kGrow:
        file.bytes.insert(file.bytes.end(), change.records.begin(), change.records.end());
        break;
      case UserFileChange::Kind::kFailFrom:
        file.failing_error = change.error_number;
        break;
    }
  }
}

}  // namespace

platform::Status ReadScriptedAt(ScriptedUserFile& file, void* buffer, std::size_t size,
                                std::int64_t offset, std::size_t* got) {
  std::lock_guard<std::mutex> lock(file.mutex);
  *got = 0;
  ++file.reads;
  MakeChangesDue(file);
  // The error stays set, so later reads fail as well as the one that brought it.
  if (file.failing_error != 0) {
    return platform::Failure(file.failing_error, platform::Operation::kRead);
  }
  const std::size_t at = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
  if (at < file.bytes.size()) {
    *got = std::min(size, file.bytes.size() - at);
    std::memcpy(buffer, file.bytes.data() + at, *got);
  }
  return platform::Status{};
}

platform::Status ScriptedSize(ScriptedUserFile& file, std::int64_t* size) {
  std::lock_guard<std::mutex> lock(file.mutex);
  *size = static_cast<std::int64_t>(file.bytes.size());
  return platform::Status{};
}

}  // namespace host
