#include "host/user_blocks.h"

#include <algorithm>

#include "host/user_record.h"
#include "platform/files.h"

namespace host {

RecordBlock ReadRecordBlock(platform::File& file, std::int64_t first_record, std::size_t count,
                            unsigned char* bytes) {
  const std::int64_t record_size = static_cast<std::int64_t>(kUserRecordSize);
  const std::int64_t offset = first_record * record_size;
  std::size_t got = 0;
  RecordBlock block;
  block.status = platform::ReadAt(file, bytes, count * kUserRecordSize, offset, &got);
  if (block.status.ok()) {
    block.records = got / kUserRecordSize;
    if (block.records < count) {
      block.status = platform::Failure(platform::kShortRead, platform::Operation::kRead);
    }
    return block;
  }
  // The read pass reads whole units from the start of the file and drops
  // the unit in which a read fails.
  const std::int64_t unit = static_cast<std::int64_t>(kReadAheadRecords) * record_size;
  const std::int64_t failed_unit = (offset + static_cast<std::int64_t>(got)) / unit * unit;
  block.records =
      static_cast<std::size_t>(std::max<std::int64_t>(0, failed_unit - offset) / record_size);
  return block;
}

void DecodeBlockNumbers(const unsigned char* bytes, std::size_t records, const BlockNumbers& out) {
  for (std::size_t i = 0; i < records; ++i) {
    UserRecordBytes record(bytes + i * kUserRecordSize, kUserRecordSize);
    out.upload_bytes[i] = RecordUploadBytes(record);
    out.download_bytes[i] = RecordDownloadBytes(record);
    out.messages[i] = RecordMessages(record);
    out.calls[i] = RecordCalls(record);
  }
}

std::size_t FindExcludedUsers(const ExcludedUsers& excluded, const unsigned char* bytes,
                              std::size_t records, std::uint32_t* out) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < records; ++i) {
    if (IsExcludedUser(excluded, UserRecordBytes(bytes + i * kUserRecordSize, kUserRecordSize))) {
      out[found++] = static_cast<std::uint32_t>(i);
    }
  }
  return found;
}

}  // namespace host
