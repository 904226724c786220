#ifndef MOLTNRAY_HOST_USER_BLOCKS_H_
#define MOLTNRAY_HOST_USER_BLOCKS_H_

#include <cstddef>
#include <cstdint>

#include "host/excluded_users.h"
#include "host/user_file.h"
#include "platform/status.h"

// users.dat read as blocks of whole records by positional reads, so that
// several threads can scan it at once.
namespace host {

// The records to read: the file's size in records, a partial last record
// counted (its read is short: 100). The read pass asks it at its start and
// again whenever it reaches the count last given, so that a file that grew
// meanwhile is read on and a device or a FIFO (size 0) holds no record. At
// most the records that a record number (signed 32-bit) can name.
platform::Status RecordsInFile(UserFile& users, std::int64_t* records);

// Where a read of the whole file stands: the next record to read and the
// records last counted.
struct RecordCursor {
  std::int64_t next = 0;
  std::int64_t counted = 0;
};

// How many records the next block holds: at most `most`, from cursor.next
// on, and 0 at the file's end. The file is counted again (RecordsInFile,
// into cursor.counted) only when the cursor has reached its last count.
// The caller moves cursor.next past the records it read.
platform::Status NextBlockRecords(UserFile& users, RecordCursor& cursor, std::int64_t most,
                                  std::int64_t* count);

// What a block read gave: the records that the read pass may use, and a
// failure that comes after them.
struct RecordBlock {
  std::size_t records = 0;
  platform::Status status;  // kShortRead when the file ended inside the block
};

// Reads records [first_record, first_record + count) into `bytes` (room for
// count records) with one positional read. On a short read the whole
// records read are kept; a read error drops the block.
RecordBlock ReadRecordBlock(UserFile& users, std::int64_t first_record, std::size_t count,
                            unsigned char* bytes);

// The four numbers of each record of a block, each in an array of its own
// for the summing step.
struct BlockNumbers {
  double* upload_bytes;
  double* download_bytes;
  std::int32_t* messages;
  std::int32_t* calls;
};

void DecodeBlockNumbers(const unsigned char* bytes, std::size_t records, const BlockNumbers& out);

// The indexes, in increasing order, of the block's records whose users are
// excluded; `out` has room for every record. Returns how many. Allocates
// nothing.
std::size_t FindExcludedUsers(const ExcludedUsers& excluded, const unsigned char* bytes,
                              std::size_t records, std::uint32_t* out);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_BLOCKS_H_
