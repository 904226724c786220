/*
 * Turns record numbers into byte ranges of the user file and splits the bytes read back into
 * fields. A pass asks NextBlockRecords for a block's size, fetches it with ReadRecordBlock, then
 * gives the same bytes to DecodeBlockNumbers and FindExcludedUsers, with no more records than the
 * read reported. The position and the buffers belong to the caller.
 */
#include "host/user_blocks.h"

#include <algorithm>
#include <limits>

#include "host/user_record.h"

namespace host {

platform::Status RecordsInFile(UserFile& users, std::int64_t* records) {
  std::int64_t size = 0;
  platform::Status status = UserFileSize(users, &size);
  if (!status.ok()) return status;
  // The division rounds up: 10400 bytes give (10400 + 999) / 1000 = 11, so the cut-off last record
  // is asked for and shows up as a short read.
  const std::int64_t record_size = static_cast<std::int64_t>(kUserRecordSize);
  *records = std::min<std::int64_t>((size + record_size - 1) / record_size,
                                    std::numeric_limits<std::int32_t>::max());
  return status;
}

platform::Status NextBlockRecords(UserFile& users, RecordCursor& cursor, std::int64_t most,
                                  std::int64_t* count) {
  *count = 0;
  // A recount can come out below cursor.next when the file has shrunk; the clamp then gives 0, not
  // a negative count.
  if (cursor.next >= cursor.counted) {
    platform::Status status = RecordsInFile(users, &cursor.counted);
    if (!status.ok()) return status;
  }
  *count = std::clamp<std::int64_t>(cursor.counted - cursor.next, 0, most);
  return platform::Status{};
}

RecordBlock ReadRecordBlock(UserFile& users, std::int64_t first_record, std::size_t count,
                            unsigned char* bytes) {
  std::size_t got = 0;
  RecordBlock block;
  block.status = ReadUserFileAt(users, bytes, count * kUserRecordSize,
                                first_record * static_cast<std::int64_t>(kUserRecordSize), &got);
  if (block.status.ok()) {
    // The division rounds down here: 2400 bytes got for 8 records leave 2 usable ones and a short
    // read.
    block.records = got / kUserRecordSize;
    if (block.records < count) {
      block.status = platform::Failure(platform::kShortRead, platform::Operation::kRead);
    }
  }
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
